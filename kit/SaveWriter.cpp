#include "kit/SaveWriter.h"

#include <utility>

namespace Brantik {

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A page without threads (they need a cross-origin isolated server) writes in the frame that saves.
constexpr bool kWriterThread = false;
#else
constexpr bool kWriterThread = true;
#endif
}  // namespace

SaveWriter::~SaveWriter() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

void SaveWriter::Queue(std::filesystem::path target, std::vector<std::uint8_t> bytes) {
    if (!kWriterThread) {
        AtomicWriteResult result = AtomicFile::Write(target, bytes);
        std::lock_guard lock(mutex);
        finished.push_back({std::move(target), std::move(result)});
        return;
    }
    {
        std::lock_guard lock(mutex);
        bool replaced = false;
        for (Job& job : jobs)
            if (job.target == target) {
                job.bytes = std::move(bytes);
                replaced = true;
                break;
            }
        if (!replaced) jobs.push_back({std::move(target), std::move(bytes)});
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
    }
    wake.notify_one();
}

void SaveWriter::Wait() {
    std::unique_lock lock(mutex);
    idle.wait(lock, [this] { return jobs.empty() && !writing; });
}

bool SaveWriter::Pending(const std::filesystem::path& target, std::vector<std::uint8_t>& out) {
    std::lock_guard lock(mutex);
    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it)
        if (it->target == target) {
            out = it->bytes;
            return true;
        }
    if (writing && current.target == target) {
        out = current.bytes;
        return true;
    }
    return false;
}

void SaveWriter::TakeFinished(std::vector<Finished>& out) {
    std::lock_guard lock(mutex);
    for (Finished& f : finished) out.push_back(std::move(f));
    finished.clear();
}

void SaveWriter::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (jobs.empty()) return;  // stopping with nothing left to write
        current = std::move(jobs.front());
        jobs.pop_front();
        writing = true;
        lock.unlock();
        AtomicWriteResult result = AtomicFile::Write(current.target, current.bytes);
        lock.lock();
        writing = false;
        finished.push_back({current.target, std::move(result)});
        if (jobs.empty()) idle.notify_all();
    }
}

}  // namespace Brantik
