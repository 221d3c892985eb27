/*
 * Exercises lists of subscribed handlers: adding, removing and invoking them, on one thread and on
 * several. The rule behind the tests is that an invocation works on a snapshot of the list, so a
 * change made while it runs shows up in the next one. Replaced snapshots are kept until
 * CallbackGarbage::Collect, which is called here between or after invocations and not from inside
 * a handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/Callbacks.h"

namespace {

using eng::Action;
using eng::CallbackList;

struct Listener {
    std::vector<std::string>* log = nullptr;
    std::string name;
    Action* list = nullptr;
    Listener* victim = nullptr;
    void Hear() { log->push_back(name); }
    void HearOnce() {
        log->push_back(name);
        list->Remove(this, &Listener::HearOnce);
    }
    void SilenceVictim() {
        log->push_back(name);
        list->Remove(victim, &Listener::Hear);
    }
};

TEST(Callbacks, InvokeRunsHandlersInSubscriptionOrder) {
    CallbackList<int, const std::string&> list;
    std::vector<std::string> log;
    list.Invoke(1, "nobody");  // empty: nothing happens
    for (const char* name : {"a", "b", "c"})
        list.Add(name,
                 [&log, name](int n, const std::string& s) { log.push_back(name + std::to_string(n) + s); });
    list(2, "x");
    EXPECT_EQ(log, (std::vector<std::string>{"a2x", "b2x", "c2x"}));
    EXPECT_EQ(list.Count(), 3);
    list.Clear();
    EXPECT_TRUE(list.Empty());
}

TEST(Callbacks, ChangesDuringAnInvocationApplyToTheNextOne) {
    Action list;
    std::vector<std::string> log;
    Listener once{&log, "once", &list};
    Listener killer{&log, "killer", &list};
    Listener victim{&log, "victim", &list};
    killer.victim = &victim;
    list.Add(&once, &Listener::HearOnce);
    list.Add(&killer, &Listener::SilenceVictim);
    list.Add(&victim, &Listener::Hear);
    int late = 0;
    // Each call adds a handler that counts. The first Invoke adds one without running it, the
    // second runs that one and adds another, so late goes from 0 to 1.
    list.Add(&late, [&] { list.Add(&late, [&] { ++late; }); });

    list.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"once", "killer", "victim"}));
    EXPECT_EQ(late, 0);
    log.clear();
    list.Invoke();
    EXPECT_EQ(log, std::vector<std::string>{"killer"});
    EXPECT_EQ(late, 1);
    eng::CallbackGarbage::Collect();
}

TEST(Callbacks, UnsubscribeMatchesTargetAndMethod) {
    Action list;
    std::vector<std::string> log;
    Listener a{&log, "a", &list}, b{&log, "b", &list};
    list.Add(&a, &Listener::Hear);
    list.Add(&b, &Listener::Hear);
    list.Add(&a, &Listener::SilenceVictim);
    a.victim = &b;
    list.Remove(&a, &Listener::Hear);
    list.Remove(&a, &Listener::HearOnce);  // never subscribed: nothing
    EXPECT_EQ(list.Count(), 2);
    // With this gone before Invoke, a.victim is not used and b stays subscribed.
    list.Remove(&a, &Listener::SilenceVictim);
    list.Invoke();
    EXPECT_EQ(log, std::vector<std::string>{"b"});
    // A pair subscribed twice needs two removals; a key removes all its callables.
    list.Add(&b, &Listener::Hear);
    list.Remove(&b, &Listener::Hear);
    EXPECT_EQ(list.Count(), 1);
    list.Add(&a, [] {});
    list.Add(&a, [] {});
    list.RemoveKey(&a);
    EXPECT_EQ(list.Count(), 1);
    eng::CallbackGarbage::Collect();
}

struct Counter {
    int* calls = nullptr;
    void Hit() { ++*calls; }
};

TEST(Callbacks, SubscribersOnManyThreadsAllLand) {
    Action list;
    constexpr int kThreads = 8, kPerThread = 200;
    int calls = 0;
    // Built at full size before any thread starts, because the list holds pointers to these
    // counters and a reallocation would leave them dangling. The shared calls needs no lock, as
    // Hit runs only inside Invoke on the main thread.
    std::vector<std::vector<Counter>> counters(kThreads, std::vector<Counter>(kPerThread, Counter{&calls}));
    std::vector<std::thread> threads;
    // Each thread subscribes all of its counters and takes every other one off again.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&list, &mine = counters[t]] {
            for (auto& c : mine) list.Add(&c, &Counter::Hit);
            for (size_t i = 0; i < mine.size(); i += 2) list.Remove(&mine[i], &Counter::Hit);
        });
    // Meanwhile the main thread keeps invoking and collecting old snapshots.
    for (int i = 0; i < 200; ++i) {
        list.Invoke();
        eng::CallbackGarbage::Collect();
    }
    for (auto& th : threads) th.join();
    // Each thread keeps 100 of its 200 counters, so 800 remain.
    EXPECT_EQ(list.Count(), kThreads * kPerThread / 2);
    // The invocations made during the subscribing added an unpredictable number of hits, so
    // counting starts afresh once the list has settled.
    calls = 0;
    list.Invoke();
    EXPECT_EQ(calls, kThreads * kPerThread / 2);
    eng::CallbackGarbage::Collect();
}

}  // namespace
