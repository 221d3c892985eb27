/*
 * Feeds scene and template JSON to eng::ContentLibrary and checks the objects, settings,
 * references and warnings that result. The fixture writes files to a temporary folder, registers
 * the component types and loads the index, in that order of need, before a test loads a scene.
 * Each test then reads the shared state a load leaves behind: the world's objects, the hook log
 * that Recorder components fill, and the captured warnings. Tables of bad input clear the capture
 * before each case, so a count of one warning belongs to that case alone.
 */
#include "CoreTestSupport.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/TypeRegistry.h"

namespace {
enum class Mood { Calm, Angry, Sleepy };
}
// A specialization of an eng template cannot be declared inside the unnamed namespace, which does
// not enclose eng, so that namespace is closed here and reopened below.
template <>
struct eng::EnumNames<Mood> {
    // In enumerator order: "Angry" stands at index 1, the value of Mood::Angry. A new mood needs
    // its name at the matching position.
    static constexpr const char* names[] = {"Calm", "Angry", "Sleepy"};
};

namespace {

using coretest::Recorder;
using eng::Object;
using Strings = std::vector<std::string>;

// Element type of Settings::path. Having its own Describe lets the loader read a list of JSON
// objects into it and report a bad element by index and key, as in "path/0/at".
struct Waypoint {
    eng::Vec3 at;
    // Content may leave this out; the second waypoint in SettingsAreSetByName does and is expected
    // to get 0.
    float wait = 0;
    static void Describe(eng::TypeBuilder<Waypoint>& b) {
        b.Field("at", &Waypoint::at).Field("wait", &Waypoint::wait);
    }
};

// One setting of every kind the loader knows.
class Settings : public eng::Component {
public:
    // The defaults matter to the tests of bad content, which expect a rejected value to leave
    // count at 1, loud false and mood Calm. Change them together with those checks.
    int count = 1;
    float speed = 2;
    bool loud = false;
    std::string title = "none";
    eng::Vec3 offset;
    eng::Quat turn;
    eng::Color tint;
    Mood mood = Mood::Calm;
    // Written as a list of layer names; each name sets the bit of its index in layers.json.
    eng::LayerMask hits;
    // Written as "#id" or "#id/Child/Path". An id that belongs to a component gives the object
    // holding it.
    Object* target = nullptr;
    // The id of an object gives its Recorder; the id of a component of another type is a warning
    // and leaves this null.
    Recorder* partner = nullptr;
    std::vector<Waypoint> path;
    eng::TemplateRef spawn;

    // The strings are the keys content uses and the last part of a warning's path, so renaming one
    // changes both the JSON and the expected messages below. A key that is not described here is
    // reported as an unknown setting.
    static void Describe(eng::TypeBuilder<Settings>& b) {
        b.Field("count", &Settings::count)
            .Field("speed", &Settings::speed)
            .Field("loud", &Settings::loud)
            .Field("title", &Settings::title)
            .Field("offset", &Settings::offset)
            .Field("turn", &Settings::turn)
            .Field("tint", &Settings::tint)
            .Field("mood", &Settings::mood)
            .Field("hits", &Settings::hits)
            .Field("target", &Settings::target)
            .Field("partner", &Settings::partner)
            .Field("path", &Settings::path)
            .Field("spawn", &Settings::spawn);
    }
};

// A component that cannot work without its partner.
class Leash : public eng::Component {
public:
    Recorder* partner = nullptr;
    Object* post = nullptr;  // optional
    static void Describe(eng::TypeBuilder<Leash>& b) {
        // Required() applies to the field just before it, so a missing "partner" is warned about
        // while a missing "post" is silent.
        b.Field("partner", &Leash::partner).Required().Field("post", &Leash::post);
    }
};

class ContentTest : public coretest::WorldTest {
protected:
    ContentTest() {
        eng::TypeRegistry::RegisterComponent<Settings>("TestSettings");
        eng::TypeRegistry::RegisterComponent<Leash>("TestLeash");
        // Lists just "Good", yet tests load scenes under many other names: Load does not depend on
        // a scene being in the index.
        content.Write("scenes.json", R"({"scenes": ["Good"]})");
        // A layer's number is its position in this list, unnamed slots included, so Player is 6
        // and Enemy is 7. The layer and mask checks below use these numbers.
        content.Write("layers.json", R"({"layers": ["Default", "", "", "", "", "", "Player", "Enemy"]})");
        // The template most tests build on: count 5, title "crate" and a Lid with a recorder
        // labelled "lid". Those values are expected literally further down, also through templates
        // that derive from it.
        content.Write("templates/Crate.json", R"({"root": {"name": "Crate", "active": true,
            "components": [{"type": "TestSettings", "count": 5, "title": "crate"}],
            "children": [{"name": "Lid", "components": [{"type": "TestRecorder", "label": "lid"}]}]}})");
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT returns from the function and GoogleTest does
        // not allow that in a constructor.
        EXPECT_TRUE(library.LoadIndex(error)) << error;
        world.SetContent(&library);
    }
    // Writes the scene file and loads it at once. The result is null when the file cannot be
    // parsed; a bad item inside a readable file still gives a scene, plus a warning, so callers
    // check both the pointer and the capture.
    eng::Scene* Load(const std::string& name, const std::string& text) {
        content.Write("scenes/" + name + ".json", text);
        return library.LoadScene(world, name);
    }
    coretest::TempContent content;
    // Must stay below content: members are built in declaration order, and the library takes the
    // path of the folder that TempContent creates in its constructor.
    eng::ContentLibrary library{content.root};
};

// Sets each described field once. The hero's references point to objects that come later,
// "#crate/Lid" in a following entry and "#hand" in its own child, so they can be resolved only
// after the objects of the file exist.
TEST_F(ContentTest, SettingsAreSetByName) {
    // The "//" line further down is inside the raw string and so part of the JSON, which means
    // this load also relies on the parser accepting comments in content.
    ASSERT_NE(Load("Good", R"({"objects": [
        {"name": "Hero", "layer": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "TestSettings", "count": 3, "speed": 1.5, "loud": true, "title": "hi",
            "offset": [1, 2, 3], "turn": [0, 90, 0], "tint": "#FF000080", "mood": "Angry", "hits": ["Player", "Enemy"],
            "target": "#crate/Lid", "partner": "#hand", "spawn": "Crate",
            "path": [{"at": [1, 0, 0], "wait": 0.5}, {"at": [2, 0, 0]}]}],
         "children": [{"name": "Hand", "id": "hand", "components": [{"type": "TestRecorder"}]}]},
        // a copy of a template, with its own settings over the template's
        {"template": "Crate", "id": "crate", "name": "BigCrate", "position": [0, 1, 0], "overrides": [
            {"type": "TestSettings", "fields": {"count": 9}},
            {"path": "Lid", "type": "TestRecorder", "fields": {"label": "bigLid"}}]}
    ]})"),
              nullptr);
    // The message after << is evaluated only on failure, when there is at least one warning, so
    // front() is not called on an empty list.
    EXPECT_TRUE(capture.Warnings().empty()) << capture.Warnings().front();
    eng::Scene& scene = *world.FindScene("Good");
    Object* hero = scene.FindRoot("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->Layer(), 6);
    EXPECT_EQ(hero->LocalPosition(), (eng::Vec3{1, 2, 3}));
    // Compares the angle between the rotations instead of their components, since the conversion
    // from angles rounds and a quaternion and its negative are the same rotation.
    EXPECT_LT(eng::Angle(hero->LocalRotation(), eng::Quat::Euler(0, 90, 0)), 0.01f);
    EXPECT_EQ(hero->LocalScale(), (eng::Vec3{2, 2, 2}));

    auto* s = hero->GetComponent<Settings>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count, 3);
    EXPECT_FLOAT_EQ(s->speed, 1.5f);
    EXPECT_TRUE(s->loud);
    EXPECT_EQ(s->title, "hi");
    EXPECT_EQ(s->offset, (eng::Vec3{1, 2, 3}));
    EXPECT_LT(eng::Angle(s->turn, eng::Quat::Euler(0, 90, 0)), 0.01f);
    EXPECT_FLOAT_EQ(s->tint.r, 1);
    EXPECT_FLOAT_EQ(s->tint.g, 0);
    // The last two digits of "#FF000080" are alpha: hex 80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(s->tint.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(s->mood, Mood::Angry);
    // Player is layer 6 and Enemy layer 7, so the mask is 64 + 128 = 192.
    EXPECT_EQ(s->hits.bits, (1u << 6) | (1u << 7));
    ASSERT_EQ(s->path.size(), 2u);
    EXPECT_EQ(s->path[0].at, (eng::Vec3{1, 0, 0}));
    EXPECT_FLOAT_EQ(s->path[0].wait, 0.5f);
    EXPECT_FLOAT_EQ(s->path[1].wait, 0);
    EXPECT_TRUE(s->spawn);
    // "#hand" names an object, but the field is a Recorder*, so the loader picks the component of
    // that type on it.
    EXPECT_EQ(s->partner, hero->Find("Hand")->GetComponent<Recorder>());

    Object* crate = scene.FindRoot("BigCrate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(s->target, crate->Find("Lid"));
    // The template says 5 and the override 9. The title, which the override does not mention,
    // keeps the template's "crate".
    EXPECT_EQ(crate->GetComponent<Settings>()->count, 9);
    EXPECT_EQ(crate->GetComponent<Settings>()->title, "crate");
    EXPECT_EQ(crate->Find("Lid")->GetComponent<Recorder>()->label, "bigLid");
    EXPECT_EQ(crate->LocalPosition(), (eng::Vec3{0, 1, 0}));

    // The template reference makes further copies, each its own.
    Object* copy = library.Instantiate(world, s->spawn, hero);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), hero);
    // The template's own 5: the override that gave BigCrate 9 changed that copy and not the shared
    // template.
    EXPECT_EQ(copy->GetComponent<Settings>()->count, 5);
    EXPECT_EQ(copy->Find("Lid")->GetComponent<Recorder>()->label, "lid");
    // The hero is active, so the hooks of a copy placed under it have run by the time Instantiate
    // returns, and its lid is the latest entry in the log.
    EXPECT_EQ(Only("Enable").back(), "lid:Enable");
}

// The template is inactive and the scene entry switches its copy on. Were that to take effect
// while the copy is being built, its hooks would run before "Later" exists and before the
// override's reference to it is filled in.
TEST_F(ContentTest, ATemplateCopySwitchedOnRunsItsHooksWithTheRestOfTheFile) {
    content.Write("templates/Sleeper.json", R"({"root": {"name": "Sleeper", "active": false,
        "components": [{"type": "TestRecorder", "label": "sleeper"}]}})");
    ASSERT_NE(Load("Wake", R"({"objects": [
        {"template": "Sleeper", "active": true,
         "overrides": [{"type": "TestRecorder", "fields": {"peer": "#later"}}]},
        {"name": "Later", "id": "later", "components": [{"type": "TestRecorder", "label": "later"}]}
    ]})"),
              nullptr);
    // Both Create hooks come before either Enable hook, in file order, so a component can rely on
    // the others having been created when it is enabled.
    EXPECT_EQ(log, (Strings{"sleeper:Create", "later:Create", "sleeper:Enable", "later:Enable"}));
    auto* sleeper = world.FindScene("Wake")->FindRoot("Sleeper")->GetComponent<Recorder>();
    // Recorder notes this inside OnCreate. Looking at peer now would show only that it was set at
    // some point, not that it was set before the hook.
    EXPECT_TRUE(sleeper->peerSetAtCreate);
}

TEST_F(ContentTest, ATemplateBuildsOnATemplateAddingAndRemovingAtPaths) {
    // An armed crate is the crate plus a handle, without the lid's recorder and with a new child.
    content.Write("templates/ArmedCrate.json", R"({"root": {"template": "Crate", "name": "ArmedCrate",
        "overrides": [
            {"type": "TestSettings", "fields": {"title": "armed"}},
            {"path": "Lid", "removeComponent": "TestRecorder"},
            {"path": "Lid", "addComponent": {"type": "TestSettings", "id": "lidSettings", "count": 7}},
            {"path": "Lid", "addChild": {"name": "Handle", "id": "handle",
                "components": [{"type": "TestRecorder", "label": "handle", "peer": "#lidSettings"}]}},
            {"addChild": {"name": "Spare", "components": [{"type": "TestRecorder", "label": "spare"}]}}]}})");
    // B's overrides name Spare and Lid/Handle, parts that exist only because ArmedCrate added
    // them, so a scene's overrides have to be applied after those of the template. A is left plain
    // for comparison.
    ASSERT_NE(Load("Armed", R"({"objects": [
        {"template": "ArmedCrate", "name": "A"},
        {"template": "ArmedCrate", "name": "B", "position": [0, 0, 5], "overrides": [
            {"path": "Spare", "remove": true},
            {"path": "Lid/Handle", "position": [1, 2, 3], "active": false}]}
    ]})"),
              nullptr);
    EXPECT_TRUE(capture.Warnings().empty()) << capture.Warnings().front();
    // Lets the end-of-frame work finish first, so the checks for removed parts hold for the
    // settled world.
    world.FlushEndOfFrame();
    eng::Scene& scene = *world.FindScene("Armed");
    Object* a = scene.FindRoot("A");
    Object* b = scene.FindRoot("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetComponent<Settings>()->title, "armed");
    // Three layers meet here: Crate sets count 5 and ArmedCrate overrides just the title, so the
    // count comes through unchanged.
    EXPECT_EQ(a->GetComponent<Settings>()->count, 5);
    EXPECT_EQ(a->Find("Lid")->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(a->Find("Lid")->GetComponent<Settings>()->count, 7);
    ASSERT_NE(a->Find("Lid/Handle"), nullptr);
    // The id the derived template declares resolves inside each copy to that copy's own component.
    EXPECT_EQ(a->Find("Lid/Handle")->GetComponent<Recorder>()->peer, a->Find("Lid"));
    // The id belongs to a component but peer is an Object*, so it gives the object that holds the
    // component: B's Lid here, not A's.
    EXPECT_EQ(b->Find("Lid/Handle")->GetComponent<Recorder>()->peer, b->Find("Lid"));
    EXPECT_NE(a->Find("Spare"), nullptr);
    EXPECT_EQ(b->Find("Spare"), nullptr);
    EXPECT_EQ(b->Find("Lid/Handle")->LocalPosition(), (eng::Vec3{1, 2, 3}));
    // An inactive object does not get its Create hook. The two Create entries expected below
    // therefore both come from A, as B's handle is off and its Spare is removed.
    EXPECT_FALSE(b->Find("Lid/Handle")->ActiveSelf());
    // The removed parts ran no hooks; the kept ones did, once each.
    EXPECT_EQ(Only("Create"), (Strings{"handle:Create", "spare:Create"}));
}

// P1 and P2 both declare the id "mark". Each must reach its own Mark, and the repetition must not
// count as a duplicate id, because each copy is a scope of its own.
TEST_F(ContentTest, IdsAddedToATemplateCopyAreScopedToThatCopy) {
    content.Write("templates/Pair.json", R"({"root": {"name": "Pair",
        "components": [{"type": "TestSettings", "id": "own", "title": "pair"}]}})");
    ASSERT_NE(Load("Scoped", R"({"objects": [
        {"name": "Outer", "id": "outer", "components": [{"type": "TestRecorder", "label": "outer"}]},
        {"template": "Pair", "name": "P1",
         "children": [{"name": "Mark", "id": "mark", "components": [{"type": "TestRecorder", "label": "m1"}]}],
         "overrides": [{"type": "TestSettings", "fields": {"target": "#mark", "partner": "#outer"}}]},
        {"template": "Pair", "name": "P2",
         "children": [{"name": "Mark", "id": "mark", "components": [{"type": "TestRecorder", "label": "m2"}]}],
         "overrides": [{"type": "TestSettings", "fields": {"target": "#mark"}}]},
        {"name": "Last", "components": [{"type": "TestSettings", "target": "#own"}]}
    ]})"),
              nullptr);
    eng::Scene& scene = *world.FindScene("Scoped");
    Object* p1 = scene.FindRoot("P1");
    Object* p2 = scene.FindRoot("P2");
    EXPECT_EQ(p1->GetComponent<Settings>()->target, p1->Find("Mark"));
    EXPECT_EQ(p2->GetComponent<Settings>()->target, p2->Find("Mark"));
    // Outer ids stay visible inside a copy; a template's own ids stay private to the template.
    EXPECT_EQ(p1->GetComponent<Settings>()->partner, scene.FindRoot("Outer")->GetComponent<Recorder>());
    // "own" is declared inside the Pair template, so the last object, outside any copy, cannot see
    // it and its target stays null.
    EXPECT_EQ(scene.FindRoot("Last")->GetComponent<Settings>()->target, nullptr);
    // Exactly one warning, for "#own": this also proves that the two "mark" ids and the reference
    // from P1 to "#outer" raised none.
    ASSERT_EQ(capture.Warnings().size(), 1u);
    EXPECT_NE(capture.Warnings()[0].find(
                  "/objects/3/components/0/target: no object or component with the id \"own\""),
              std::string::npos)
        << capture.Warnings()[0];
}

TEST_F(ContentTest, TemplateParametersSetWhatTheyNameAndAreInheritedByATemplateBuiltOnIt) {
    // A crate's parameters name settings, a child's setting, and the lid's position (two targets at
    // once); a heavy crate built on it adds one of its own and keeps the crate's.
    content.Write("templates/Box.json", R"({"parameters": {
            "count": {"type": "TestSettings", "field": "count"},
            "mark": {"type": "TestSettings", "field": "target"},
            "label": {"path": "Lid", "type": "TestRecorder", "field": "label"},
            "lid": [{"path": "Lid", "object": "position"}, {"path": "Lid/Knob", "object": "position"}]},
        "root": {"name": "Box", "components": [{"type": "TestSettings", "count": 5}],
            "children": [{"name": "Lid", "components": [{"type": "TestRecorder", "label": "lid"}],
                "children": [{"name": "Knob"}]}]}})");
    // HeavyBox declares only "speed", and its own override sets the same field to 9, so a copy
    // shows whether the parameter or the template's override wins.
    content.Write("templates/HeavyBox.json", R"({"parameters": {"speed": {"type": "TestSettings",
        "field": "speed"}}, "root": {"template": "Box", "overrides": [{"type": "TestSettings",
        "fields": {"speed": 9}}]}})");
    // A sets parameters alone, B a parameter and an override of the same field, C one inherited
    // and one new parameter, and D none, which leaves the templates' values.
    ASSERT_NE(Load("Params", R"({"objects": [
        {"template": "Box", "name": "A", "count": 7, "label": "a", "lid": [0, 2, 0], "mark": "#m",
         "children": [{"name": "Mark", "id": "m"}]},
        {"template": "Box", "name": "B", "count": 8, "overrides": [{"type": "TestSettings",
         "fields": {"count": 9}}]},
        {"template": "HeavyBox", "name": "C", "count": 3, "speed": 4},
        {"template": "HeavyBox", "name": "D"}
    ]})"),
              nullptr);
    EXPECT_TRUE(capture.Warnings().empty()) << capture.Warnings().front();
    eng::Scene& scene = *world.FindScene("Params");
    Object* a = scene.FindRoot("A");
    EXPECT_EQ(a->GetComponent<Settings>()->count, 7);
    // A reference in a parameter sees the copy's own ids, as an override does.
    EXPECT_EQ(a->GetComponent<Settings>()->target, a->Find("Mark"));
    EXPECT_EQ(a->Find("Lid")->GetComponent<Recorder>()->label, "a");
    EXPECT_EQ(a->Find("Lid")->LocalPosition(), (eng::Vec3{0, 2, 0}));
    // One "lid" value lands on two objects, since that parameter lists two targets. The knob's
    // position is local, so it is the same [0, 2, 0] and not the sum with its parent's.
    EXPECT_EQ(a->Find("Lid/Knob")->LocalPosition(), (eng::Vec3{0, 2, 0}));
    // The copy's own overrides come after its parameters.
    EXPECT_EQ(scene.FindRoot("B")->GetComponent<Settings>()->count, 9);
    // Count is a parameter of Box, reached here through HeavyBox, which does not declare it again.
    EXPECT_EQ(scene.FindRoot("C")->GetComponent<Settings>()->count, 3);
    // The copy's 4 replaces the 9 from HeavyBox's override, so parameters are applied after the
    // template has been built with its own overrides.
    EXPECT_EQ(scene.FindRoot("C")->GetComponent<Settings>()->speed, 4);
    // With no parameter given, count comes from Box and speed from HeavyBox.
    EXPECT_EQ(scene.FindRoot("D")->GetComponent<Settings>()->count, 5);
    EXPECT_EQ(scene.FindRoot("D")->GetComponent<Settings>()->speed, 9);
}

TEST_F(ContentTest, BadTemplateParametersAreWarnings) {
    // "broken" targets an object key that does not exist. Merely copying the template does not
    // report it: the "colour" and "count" cases below use Knobs too and expect one warning each,
    // about their own key.
    content.Write("templates/Knobs.json", R"({"parameters": {
            "broken": {"path": "Lid", "object": "colour"},
            "count": {"type": "TestSettings", "field": "count"}},
        "root": {"template": "Crate"}})");
    // Here the whole parameter block has the wrong shape, which is reported for a copy that passes
    // no parameter at all.
    content.Write("templates/Loose.json", R"({"parameters": [1], "root": {"name": "Loose"}})");
    // The object is the single entry of a scene's "objects", and where is the text that follows
    // the scene's file name. In "/objects/0/count/0/fields/count" the first count is the
    // parameter, 0 the index of its target and the rest the field it sets.
    struct Case {
        const char* object;
        const char* where;
    } cases[] = {
        {R"({"template": "Knobs", "colour": 1})",
         "/objects/0/colour: unknown object key \"colour\" (and no parameter of templates/Knobs.json)"},
        {R"({"template": "Knobs", "broken": 1})",
         "/objects/0/broken: templates/Knobs.json: /parameters/broken: expected"},
        {R"({"template": "Knobs", "count": "many"})", "/objects/0/count/0/fields/count: expected"},
        {R"({"template": "Loose"})",
         "/objects/0/template: templates/Loose.json: /parameters: expected an object"},
        {R"({"name": "Plain", "count": 1})", "/objects/0/count: unknown object key \"count\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new file name for each case, which the expected warning has to contain, so a message
        // left from another case cannot match.
        std::string name = "Param" + std::to_string(n++);
        SCOPED_TRACE(name + " " + c.object);
        capture.Clear();
        ASSERT_NE(Load(name, std::string(R"({"objects": [)") + c.object + "]}"), nullptr);
        auto warnings = capture.Warnings();
        // Checked before warnings[0] is read. The case is marked as failed and skipped with
        // continue, so the remaining cases still run, which ASSERT would prevent.
        if (warnings.size() != 1u) {
            ADD_FAILURE() << warnings.size() << " warnings";
            continue;
        }
        EXPECT_NE(warnings[0].find("scenes/" + name + ".json: " + c.where), std::string::npos) << warnings[0];
    }
}

// Each bad override or id costs one warning and the scene still loads. An added component is
// reported with an extra "/0" in its path, and a repeated id at its second use, here the child's.
TEST_F(ContentTest, BadOverridesAndRepeatedIdsAreWarnings) {
    struct Case {
        const char* object;
        const char* where;
    } cases[] = {
        {R"({"template": "Crate", "overrides": [{"path": "Nope", "remove": true}]})",
         "/objects/0/overrides/0/path: no object \"Nope\""},
        {R"({"template": "Crate", "overrides": [{"remove": true}]})",
         "/objects/0/overrides/0/remove: the copy itself"},
        {R"({"template": "Crate", "overrides": [{"path": "Lid", "removeComponent": "TestSettings"}]})",
         "/objects/0/overrides/0/removeComponent: the object \"Lid\" has no TestSettings"},
        {R"({"template": "Crate", "overrides": [{"path": "Lid"}]})",
         "/objects/0/overrides/0: an override needs"},
        {R"({"template": "Crate", "overrides": [{"path": "Lid", "addKid": {}}]})",
         "/objects/0/overrides/0/addKid: unknown override key"},
        {R"({"template": "Crate", "overrides": [{"addComponent": {"type": "Nope"}}]})",
         "/objects/0/overrides/0/addComponent/0/type: unknown component type"},
        {R"({"name": "A", "id": "x", "children": [{"name": "B", "id": "x"}]})",
         "/objects/0/children/0/id: the id \"x\" is used twice"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "Over" + std::to_string(n++);
        SCOPED_TRACE(name + " " + c.object);
        capture.Clear();
        ASSERT_NE(Load(name, std::string(R"({"objects": [)") + c.object + "]}"), nullptr);
        auto warnings = capture.Warnings();
        if (warnings.size() != 1u) {
            ADD_FAILURE() << warnings.size() << " warnings";
            continue;
        }
        EXPECT_NE(warnings[0].find("scenes/" + name + ".json: " + c.where), std::string::npos) << warnings[0];
    }
}

TEST_F(ContentTest, AMissingRequiredReferenceIsNamedOnceWithItsFileAndPath) {
    // The leash lacks its partner in the template itself, which may be right: whether it is a
    // mistake is known only once a copy's overrides have been applied.
    content.Write("templates/Dog.json", R"({"root": {"name": "Dog", "children": [{"name": "Collar",
        "components": [{"type": "TestLeash"}]}]}})");
    struct Case {
        const char* objects;
        const char* warning;  // empty: none
    } cases[] = {
        {R"({"name": "Walk", "components": [{"type": "TestLeash"}]})",
         "scenes/S0.json: /objects/0/components/0/partner: TestLeash needs \"partner\" (on the object "
         "\"Walk\")"},
        // In a template: the template's own file and path, the copy's place in the scene.
        {R"({"name": "Park", "children": [{"template": "Dog"}]})",
         "templates/Dog.json: /root/children/0/components/0/partner: TestLeash needs \"partner\" (on the "
         "object \"Park/Dog/Collar\")"},
        {R"({"id": "p", "components": [{"type": "TestRecorder"}, {"type": "TestLeash", "partner": "#p"}]})",
         ""},
        // A reference that is written but does not resolve has its own warning, and only that one.
        {R"({"components": [{"type": "TestLeash", "partner": "#nobody"}]})",
         "scenes/S3.json: /objects/0/components/0/partner: no object or component"},
        // The copy's user may set it.
        {R"({"id": "p", "components": [{"type": "TestRecorder"}], "children": [{"template": "Dog",
            "overrides": [{"path": "Collar", "type": "TestLeash", "fields": {"partner": "#p"}}]}]})",
         ""},
    };
    // The index becomes the scene name, and the table's texts contain "S0.json" and "S3.json", so
    // moving or inserting a case means updating those strings.
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const std::string name = "S" + std::to_string(i);
        SCOPED_TRACE(name + " " + cases[i].objects);
        capture.Clear();
        ASSERT_NE(Load(name, std::string(R"({"objects": [)") + cases[i].objects + "]}"), nullptr);
        std::vector<std::string> warnings = capture.Warnings();
        if (std::string(cases[i].warning).empty()) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(cases[i].warning), std::string::npos) << warnings[0];
        }
    }
    // Once a run: the same mistake copied again (a pool, a restarted floor) is not repeated.
    capture.Clear();
    // Another scene file, but the same template path and the same place, Park/Dog/Collar, as case
    // S1, so this load adds no warning.
    ASSERT_NE(Load("S1again", R"({"objects": [{"name": "Park", "children": [{"template": "Dog"}]}]})"),
              nullptr);
    // Without a parent the collar sits at another place than under Park, so this copy is reported
    // once. The total of one below is 0 from the scene and 1 from this call.
    ASSERT_NE(library.Instantiate(world, "Dog", nullptr), nullptr);
    std::vector<std::string> again = capture.Warnings();
    EXPECT_EQ(
        std::count_if(again.begin(), again.end(),
                      [](const std::string& w) { return w.find("Park/Dog/Collar") != std::string::npos; }),
        0);
    EXPECT_EQ(again.size(), 1u) << "a copy at the top of the scene is another place";
}

TEST_F(ContentTest, ReloadFromDiskReadsEditedTemplatesAgain) {
    // Besides giving an object to compare with later, this reads the template into the library's
    // cache before the file is changed.
    Object* before = library.Instantiate(world, "Crate", nullptr);
    ASSERT_NE(before, nullptr);
    content.Write("templates/Crate.json", R"({"root": {"name": "Crate",
        "components": [{"type": "TestSettings", "count": 42}]}})");
    // Cached until the designer's restart asks for the files again.
    EXPECT_EQ(library.Instantiate(world, "Crate", nullptr)->GetComponent<Settings>()->count, 5);
    // Until this call the library keeps using the old template, so the copy just made has count 5,
    // while the next one has 42.
    library.ReloadFromDisk();
    EXPECT_EQ(library.Instantiate(world, "Crate", nullptr)->GetComponent<Settings>()->count, 42);
    // What was built from the old file is untouched.
    EXPECT_EQ(before->GetComponent<Settings>()->count, 5);
    // The edited file has no Lid, so finding one shows that the earlier copy was not rebuilt.
    EXPECT_NE(before->Find("Lid"), nullptr);
}

// Covers one wrong value for nearly every kind of setting. A reference can fail in four ways:
// unknown id, unknown path below a known id, an object without the needed component, and a
// component of another type.
TEST_F(ContentTest, BadContentIsAWarningWithFileAndPathAndTheItemIsSkipped) {
    struct Case {
        const char* components;  // the components of the scene's one object
        const char* where;       // "<path>: <what>"
    } cases[] = {
        {R"([{"type": "Nope"}])", "/objects/0/components/0/type: unknown component type \"Nope\""},
        {R"([{"type": "TestSettings", "colour": 1}])",
         "/objects/0/components/0/colour: unknown setting \"colour\""},
        {R"([{"type": "TestSettings", "count": "three"}])",
         "/objects/0/components/0/count: expected an integer"},
        {R"([{"type": "TestSettings", "count": 2.5}])", "/objects/0/components/0/count: expected an integer"},
        {R"([{"type": "TestSettings", "loud": 1}])", "/objects/0/components/0/loud: expected true or false"},
        {R"([{"type": "TestSettings", "offset": [1, 2]}])",
         "/objects/0/components/0/offset: expected a list of 3"},
        {R"([{"type": "TestSettings", "tint": "#1G0000"}])",
         "/objects/0/components/0/tint: expected a colour"},
        {R"([{"type": "TestSettings", "mood": "Happy"}])",
         "/objects/0/components/0/mood: unknown value \"Happy\""},
        {R"([{"type": "TestSettings", "mood": 7}])", "/objects/0/components/0/mood: "},
        {R"([{"type": "TestSettings", "hits": ["Player", "Ghosts"]}])",
         "/objects/0/components/0/hits: unknown layer"},
        {R"([{"type": "TestSettings", "target": "#ghost"}])",
         "/objects/0/components/0/target: no object or component"},
        {R"([{"type": "TestSettings", "target": "#self/Nope"}])",
         "/objects/0/components/0/target: no object \"Nope\""},
        {R"([{"type": "TestSettings", "partner": "#self"}])",
         "/objects/0/components/0/partner: the object \"#self\" has no"},
        {R"([{"type": "TestSettings", "id": "s", "partner": "#s"}])",
         "/objects/0/components/0/partner: \"#s\" is a TestSettings"},
        {R"([{"type": "TestSettings", "path": [{"at": [1, 2]}]}])",
         "/objects/0/components/0/path/0/at: expected a list of 3"},
        {R"([{"type": "TestSettings", "spawn": "Nope"}])", "/objects/0/components/0/spawn: "},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "Bad" + std::to_string(n++);
        SCOPED_TRACE(name + " " + c.components);
        capture.Clear();
        // The object has the id "self", so the cases can point to something that exists and fail
        // at the later step, as "#self/Nope" does.
        eng::Scene* scene =
            Load(name, std::string(R"({"objects": [{"name": "Self", "id": "self", "components": )") +
                           c.components + "}]}");
        ASSERT_NE(scene, nullptr);
        auto warnings = capture.Warnings();
        if (warnings.size() != 1u) {
            ADD_FAILURE() << warnings.size() << " warnings";
            continue;
        }
        EXPECT_NE(warnings[0].find("scenes/" + name + ".json: " + c.where), std::string::npos) << warnings[0];
        // The bad item keeps its default.
        if (auto* s = scene->FindRoot("Self")->GetComponent<Settings>()) {
            // The case with the unknown type has no Settings to check, since its one component was
            // skipped. For the others a rejected value is not converted: 2.5 leaves count at 1 and
            // does not become 2.
            EXPECT_EQ(s->count, 1);
            EXPECT_FALSE(s->loud);
            EXPECT_EQ(s->tint, eng::Color{});
            EXPECT_EQ(s->mood, Mood::Calm);
            EXPECT_EQ(s->target, nullptr);
            EXPECT_EQ(s->partner, nullptr);
            EXPECT_FALSE(s->spawn);
        }
    }
}

// Unlike a bad item, a syntax error leaves nothing to build: Load gives null, no scene stays in
// the world, and the reason is kept in FatalError as well as logged as a warning.
TEST_F(ContentTest, AFileThatCannotBeParsedStopsItsLoad) {
    capture.Clear();
    EXPECT_EQ(Load("Broken", R"({"objects": [{"name": "A",, }]})"), nullptr);
    EXPECT_EQ(world.FindScene("Broken"), nullptr);
    const std::string& error = library.FatalError();
    EXPECT_NE(error.find("scenes/Broken.json"), std::string::npos) << error;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_NE(error.find("unexpected ','"), std::string::npos) << error;
    EXPECT_NE(error.find("expected string literal"), std::string::npos) << error;
    EXPECT_TRUE(capture.HasWarningContaining("scenes/Broken.json"));
}

// Found by fuzzing: the parser throws a different exception for a number beyond a double.
TEST_F(ContentTest, ANumberBeyondADoubleStopsItsLoadLikeAnyParseError) {
    capture.Clear();
    // The largest double is about 1.8e308, so 1e400 is well-formed JSON that has no finite value.
    // It must fail like a syntax error and not reach the position as infinity.
    EXPECT_EQ(Load("Huge", R"({"objects": [{"name": "A", "position": [0, 1e400, 0]}]})"), nullptr);
    const std::string& error = library.FatalError();
    EXPECT_NE(error.find("scenes/Huge.json"), std::string::npos) << error;
    EXPECT_NE(error.find("1e400"), std::string::npos) << error;
}

TEST_F(ContentTest, CheckAllCountsEveryProblemOfEveryFileOnce) {
    // Replaces the index the fixture has already loaded. The total below depends on CheckAll using
    // this list, since "Missing" counts only if it is listed.
    content.Write("scenes.json", R"({"scenes": ["One", "Two", "Missing"]})");
    content.Write("templates/T.json", R"({"root": {"components": [{"type": "TestSettings", "bogus": 1}]}})");
    content.Write("scenes/One.json", R"({"objects": [
        {"components": [{"type": "Nope"}, {"type": "TestSettings", "count": "x"}]},
        {"template": "T"}, {"template": "T"}]})");
    // The text ends inside the list, so the whole file counts as a single problem.
    content.Write("scenes/Two.json", R"({"objects": [)");
    // Missing scene file, two in One, Two unreadable, one in the template (however often it is copied).
    EXPECT_EQ(library.CheckAll(), 5);
    // The check's scratch world leaves the game's world current.
    ASSERT_TRUE(eng::World::HasCurrent());
    // Compares addresses, because being current means being this very world and not just some
    // world.
    EXPECT_EQ(&eng::World::Current(), &world);
    EXPECT_TRUE(log.empty());  // no hooks ran
}

}  // namespace
