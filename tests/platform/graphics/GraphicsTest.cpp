// Render data from the scene: shared materials and per-renderer copies, the frame the service
// builds from renderers, bones, lines, lights, the camera and contributors, and the content files.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "platform/camera/CameraBrain.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/LineRenderer.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/RenderService.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "tests/support/AllocationCounter.h"

namespace {
// Every test in the binary adds to this count, so only the difference between two readings means
// anything.
std::atomic<long> allocations{0};
}
TARVO_COUNT_ALLOCATIONS(allocations.fetch_add(1, std::memory_order_relaxed))

namespace {

using eng::Color;
using eng::Vec3;

// Compares component by component, so a failure tells which axis is off.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
// glm stores matrices by column, so the translation is the fourth column and not the fourth row.
Vec3 Translation(const glm::mat4& m) {
    return {m[3].x, m[3].y, m[3].z};
}

class ContentFolder {
public:
    ContentFolder() {
        root = std::filesystem::temp_directory_path() /
               ("tarvo_graphics_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(root);
    }
    ~ContentFolder() { std::filesystem::remove_all(root); }
    // The parent folders are made first, since opening a file stream does not create them. The
    // stream is a temporary and closes at the end of its statement, so the text is on disk before
    // anything loads it.
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    std::filesystem::path root;
};

TEST(Materials, SharedByPathCopiedPerRendererAndWarnedWhenBroken) {
    ContentFolder folder;
    folder.Write("materials/tint.json", R"({"type": "Material", "colors": {"_Color": [1, 0, 0, 0.5],
        "_EmissionColor": [0, 1, 0]}, "floats": {"_Glossiness": 0.2}, "vectors": {"_Tiling": [2, 3]},
        "textures": {"_MainTex": "face:hurt"}})");
    // Three mistakes in one file: a colour that is text, an unknown picture and an unknown field.
    // Each must be reported under its own path, so the first one does not hide the others.
    folder.Write("materials/bad.json", R"({"type": "Material", "colors": {"_Color": "red"},
        "textures": {"_MainTex": "face:sleepy"}, "shininess": 3})");
    // "a" and "b" name the same file in two ways and must end up with one shared material. "c"
    // uses the broken file, and "d" a file that does not exist.
    folder.Write("scenes/S.json", R"({"objects": [
        {"name": "a", "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": "tint"}]},
        {"name": "b", "components": [{"type": "MeshRenderer", "material": "materials/tint"}]},
        {"name": "c", "components": [{"type": "MeshRenderer", "material": "bad"}]},
        {"name": "d", "components": [{"type": "MeshRenderer", "material": "missing"}]}]})");
    eng::ContentLibrary library(folder.root);
    eng::World world;
    world.SetContent(&library);
    eng::LogCapture log;
    eng::Log::SetEchoToStderr(false);
    eng::Scene* scene = library.LoadScene(world, "S");
    eng::Log::SetEchoToStderr(true);
    ASSERT_NE(scene, nullptr);

    EXPECT_TRUE(log.HasWarningContaining("materials/bad.json: /colors/_Color"))
        << testing::PrintToString(log.Warnings());
    EXPECT_TRUE(
        log.HasWarningContaining("materials/bad.json: /textures/_MainTex: unknown picture \"face:sleepy\""));
    EXPECT_TRUE(log.HasWarningContaining("materials/bad.json: /shininess"));
    // A missing material has no file to blame, so the warning points at the field in the scene
    // that asked for it.
    EXPECT_TRUE(log.HasWarningContaining("scenes/S.json: /objects/3/components/0/material"));

    auto* a = scene->FindRoot("a")->GetComponent<eng::MeshRenderer>();
    auto* b = scene->FindRoot("b")->GetComponent<eng::MeshRenderer>();
    ASSERT_NE(a->SharedMaterial(), nullptr);
    EXPECT_EQ(a->SharedMaterial(), b->SharedMaterial());
    const eng::Material& tint = *a->SharedMaterial();
    EXPECT_EQ(tint.MainColor(), (Color{1, 0, 0, 0.5f}));
    // A colour of three numbers is opaque: its alpha becomes 1. The two-number vector below is
    // filled up with zeros in the same way, and a colour that was never set reads as white.
    EXPECT_EQ(tint.GetColor("_EmissionColor"), (Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(tint.GetFloat("_Glossiness"), 0.2f);
    EXPECT_EQ(tint.GetVector("_Tiling"), glm::vec4(2, 3, 0, 0));
    EXPECT_EQ(tint.MainTexture(), eng::Picture::FaceHurt);
    EXPECT_EQ(tint.GetColor("_Nothing"), Color::White());

    // A renderer's own copy changes that renderer alone.
    a->GetMaterial().SetColor("_Color", {0, 0, 1, 1});
    EXPECT_TRUE(a->GetMaterial().SetTexture("_MainTex", "face:victory"));
    // A refused picture returns false and leaves the previous one, which is why the frame below
    // still shows the victory face.
    EXPECT_FALSE(a->GetMaterial().SetTexture("_MainTex", "face:sleepy"));
    world.Frame(1.0f / 60);
    const auto& meshes = eng::RenderService::Of(world).Frame().meshes;
    // All four are drawn: a broken or missing material does not take its renderer out of the
    // frame.
    ASSERT_EQ(meshes.size(), 4u);
    int blue = 0, red = 0;
    // The draws are told apart by colour and picture, so the test does not depend on their order.
    // Blue is "a" with its own copy, and red is "b", still on the shared one.
    for (const eng::MeshDraw& d : meshes) {
        if (d.color == Color{0, 0, 1, 1} && d.picture == eng::Picture::FaceVictory) ++blue;
        if (d.color == Color{1, 0, 0, 0.5f} && d.picture == eng::Picture::FaceHurt) ++red;
    }
    EXPECT_EQ(blue, 1);
    EXPECT_EQ(red, 1);
    EXPECT_EQ(tint.MainColor(), (Color{1, 0, 0, 0.5f}));
}

// A content check or a floor plan beside a running game reads the same folder through a library of
// its own; a skin it sets must not recolour the game's floor.
TEST(Materials, EachLibraryHasItsOwnCopyOfAMaterial) {
    const std::filesystem::path folder = std::filesystem::path(TARVO_SOURCE_DIR) / "content";
    eng::ContentLibrary game(folder), preview(folder);
    eng::Material* ours = eng::Material::Load(game, "glass");
    eng::Material* theirs = eng::Material::Load(preview, "glass");
    ASSERT_TRUE(ours && theirs);
    ASSERT_NE(ours, theirs);
    // Taken by value, so it keeps the old colour even if the material behind `ours` were changed.
    const Color before = ours->MainColor();
    theirs->SetColor("_Color", Color{1, 0, 0, 1});
    EXPECT_EQ(ours->MainColor(), before);
    // Within one library every renderer shares the one copy, whichever way it names the file.
    EXPECT_EQ(eng::Material::Load(game, "materials/glass"), ours);
    // The changed colour comes back on a second load, so the library returns the copy it holds and
    // does not read the file again.
    EXPECT_EQ(eng::Material::Load(preview, "glass")->MainColor(), (Color{1, 0, 0, 1}));
}

TEST(Materials, EveryGameMaterialLoadsCleanly) {
    eng::ContentLibrary library(std::filesystem::path(TARVO_SOURCE_DIR) / "content");
    eng::LogCapture log;
    int count = 0;
    // Going through the real folder means a newly added material is checked without touching this
    // test.
    for (auto& entry : std::filesystem::directory_iterator(library.Root() / "materials")) {
        std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        eng::Material* m = eng::Material::Load(library, name);
        ASSERT_NE(m, nullptr);
        // Each material must set its main colour itself and not lean on the white that an unset
        // colour reads as.
        EXPECT_TRUE(m->HasProperty("_Color"));
        ++count;
    }
    EXPECT_TRUE(log.Warnings().empty()) << testing::PrintToString(log.Warnings());
    EXPECT_LT(eng::Material::Load(library, "glass")->MainColor().a, 1.0f);
    EXPECT_EQ(eng::Material::Load(library, "face_victory")->MainTexture(), eng::Picture::FaceVictory);
    // Guards against passing on an empty folder, where the loop would check nothing.
    EXPECT_GT(count, 0);
}

// The world comes first because the service is looked up in it. world.Frame() builds the render
// frame, and Frame() only returns the latest one, so what a test changes shows up there after the
// next world.Frame().
class RenderServiceTest : public ::testing::Test {
protected:
    eng::World world;
    eng::RenderService& service = eng::RenderService::Of(world);
    const eng::RenderFrame& Frame() { return service.Frame(); }
};

TEST_F(RenderServiceTest, FrameHoldsActiveRenderersBonesLinesLightAndCamera) {
    eng::Object& box = world.CreateObject("box");
    box.SetPosition({1, 2, 3});
    auto* boxRenderer = box.AddComponent<eng::MeshRenderer>();
    // No shadow on this box lets the loop below tell it from any other box in the frame, such as a
    // body part.
    boxRenderer->castShadows = false;
    eng::Object& hidden = world.CreateObject("hidden");
    hidden.AddComponent<eng::MeshRenderer>();
    hidden.SetActive(false);
    // Two ways of being left out: an inactive object above, and here a disabled component on an
    // active object.
    eng::Object& off = world.CreateObject("off");
    off.AddComponent<eng::MeshRenderer>()->SetEnabled(false);

    // A two-bone body: the head part sits 0.2 above its bone and follows it.
    eng::Object& body = world.CreateObject("body");
    eng::Object& hips = world.CreateObject("hips", &body);
    eng::Object& head = world.CreateObject("head", &hips);
    head.SetLocalPosition({0, 1, 0});
    auto* skin = body.AddComponent<eng::SkinnedMeshRenderer>();
    // A part's bone number is an index into this list, so the order matters: 0 is the hips and 1
    // the head.
    skin->SetBones({&hips, &head});
    eng::BonePart torso, face;
    torso.bone = 0;
    face.bone = 1;
    face.mesh = "sphere";
    face.offset = {0, 0.2f, 0};
    skin->parts = {torso, face};

    eng::Object& line = world.CreateObject("line");
    line.SetPosition({0, 0, 5});
    auto* lines = line.AddComponent<eng::LineRenderer>();
    // The points are relative to the object, so its z of 5 is added to each. Three points give two
    // segments.
    lines->useWorldSpace = false;
    lines->points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    lines->startWidth = 0.1f;
    lines->endWidth = 0.3f;

    eng::Object& sun = world.CreateObject("sun");
    sun.SetRotation(eng::Quat::AngleAxis(90, Vec3::Right()));  // forward turns to straight down
    auto* light = sun.AddComponent<eng::Light>();
    // Out of range on purpose: the frame must hold 1, not 3.
    light->shadowStrength = 3.0f;
    light->ambient = {0.1f, 0.2f, 0.3f, 1};

    eng::Object& cam = world.CreateObject("cam");
    cam.SetPosition({0, 1, -10});
    // Without a body rule the camera stays where its object stands, so the frame should report
    // exactly that position.
    cam.AddComponent<eng::VirtualCamera>()->body = eng::CameraBody::None;

    int contributed = 0;
    // `this` is the key under which the contributor is removed further down. The callback counts
    // through a reference to a local, so it has to be gone before this test returns.
    service.AddContributor(this, [&](eng::RenderFrame& f) {
        ++contributed;
        // The three draws are the box and the two body parts.
        EXPECT_EQ(f.meshes.size(), 3u);  // after the renderers
        f.particles.push_back({});
    });

    // Moved only now, after the skin was set up, to show that poses are read when the frame is
    // built. The head bone is then at (0, 1, 2), and its part 0.2 higher at (0, 1.2, 2).
    hips.SetPosition({0, 0, 2});
    world.Frame(1.0f / 60);
    ASSERT_EQ(Frame().meshes.size(), 3u);
    EXPECT_EQ(contributed, 1);
    EXPECT_EQ(Frame().particles.size(), 1u);
    bool sawBox = false, sawHead = false;
    for (const eng::MeshDraw& d : Frame().meshes) {
        if (d.mesh == eng::MeshLibrary::Id(eng::MeshKind::Box) && !d.castShadows) {
            sawBox = true;
            ExpectNear(Translation(d.model), {1, 2, 3});
        }
        if (d.mesh == eng::MeshLibrary::Id(eng::MeshKind::Sphere)) {
            sawHead = true;
            ExpectNear(Translation(d.model), {0, 1.2f, 2});
        }
    }
    EXPECT_TRUE(sawBox);
    EXPECT_TRUE(sawHead);

    ASSERT_EQ(Frame().lines.size(), 2u);
    ExpectNear(Frame().lines[0].from, {0, 0, 5});
    ExpectNear(Frame().lines[1].to, {1, 1, 5});
    // The width grows evenly from 0.1 to 0.3, so it is 0.2 at the middle point. Each segment gets
    // the average of its two ends: (0.1 + 0.2) / 2 = 0.15 and (0.2 + 0.3) / 2 = 0.25.
    EXPECT_NEAR(Frame().lines[0].width, 0.15f, 1e-5f);
    EXPECT_NEAR(Frame().lines[1].width, 0.25f, 1e-5f);

    ExpectNear(Frame().light.direction, {0, -1, 0});
    EXPECT_EQ(Frame().light.shadowStrength, 1.0f);
    EXPECT_EQ(Frame().ambient, (Color{0.1f, 0.2f, 0.3f, 1}));
    ExpectNear(Frame().camera.position, {0, 1, -10});
    EXPECT_EQ(Frame().camera.viewportWidth, 1080);

    // Disabling drops a renderer from the next frame; a removed contributor is not called again.
    hidden.SetActive(true);
    box.SetActive(false);
    service.RemoveContributors(this);
    world.Frame(1.0f / 60);
    EXPECT_EQ(Frame().meshes.size(), 3u);
    EXPECT_EQ(contributed, 1);
    // The particle pushed in the first frame is gone: each frame starts with empty lists, and a
    // contributor has to add its data every time.
    EXPECT_TRUE(Frame().particles.empty());
}

TEST_F(RenderServiceTest, UnknownMeshesDrawNothingAndWarnOnce) {
    eng::Object& o = world.CreateObject("o");
    auto* r = o.AddComponent<eng::MeshRenderer>();
    r->SetMesh("teapot");
    eng::LogCapture log;
    eng::Log::SetEchoToStderr(false);
    world.Frame(1.0f / 60);
    world.Frame(1.0f / 60);
    eng::Log::SetEchoToStderr(true);
    EXPECT_TRUE(Frame().meshes.empty());
    // One warning over two frames: an unknown mesh must not fill the log at frame rate.
    EXPECT_EQ(log.Warnings().size(), 1u);
    // Registering it later makes it drawable.
    service.Meshes().Register(eng::Meshes::Box(), "teapot");
    r->SetMesh("teapot");
    world.Frame(1.0f / 60);
    EXPECT_EQ(Frame().meshes.size(), 1u);
}

TEST_F(RenderServiceTest, SteadyFrameAllocatesNothing) {
    for (int i = 0; i < 200; ++i) {
        eng::Object& o = world.CreateObject("prop");
        o.SetPosition({static_cast<float>(i), 0, 0});
        // Asking for the material gives every prop a copy of its own, so the frame deals with 200
        // separate materials and not one shared by all.
        o.AddComponent<eng::MeshRenderer>()->GetMaterial().SetColor("_Color", {1, 0, 0, 1});
    }
    eng::Object& line = world.CreateObject("line");
    line.AddComponent<eng::LineRenderer>()->points = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    world.CreateObject("cam").AddComponent<eng::VirtualCamera>();
    // The first frames may allocate while the service and its lists grow to size; counting starts
    // only after two of them.
    world.Frame(1.0f / 60);
    world.Frame(1.0f / 60);
    long before = allocations.load();
    for (int i = 0; i < 10; ++i) world.Frame(1.0f / 60);
    EXPECT_EQ(allocations.load() - before, 0);
    // Confirms that the counted frames really had all 200 props to draw. The line is kept in its
    // own list and does not add to the meshes.
    EXPECT_EQ(Frame().meshes.size(), 200u);
}

}  // namespace

TEST(Materials, OneFileIsOneMaterialHoweverItsNameIsSpelled) {
    eng::ContentLibrary library(std::filesystem::path(TARVO_SOURCE_DIR) / "content");
    eng::Material* glass = eng::Material::Load(library, "glass");
    ASSERT_NE(glass, nullptr);
    // Names are resolved before the material is looked up. "../materials/glass" leaves the
    // materials folder and comes back, and "nothing/../glass" passes through a folder that need
    // not exist. If the raw text were the key, each spelling would get its own copy, and a colour
    // set on one would not reach renderers using another.
    for (const char* spelling : {"materials/glass", "./glass", "../materials/glass", "nothing/../glass"})
        EXPECT_EQ(eng::Material::Load(library, spelling), glass) << spelling;
    // A different file must still give a different material, so matching every name to the same
    // one would not pass.
    EXPECT_NE(eng::Material::Load(library, "wall"), glass);
}
