// Draws frames in a real window and reads the pixels back. Without a DISPLAY the suite runs itself
// again under xvfb-run (Mesa's software renderer) and reports that run; without xvfb-run it skips.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/sdl/PictureAtlas.h"
#include "platform/sdl/SampleOffice.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/support/AllocationCounter.h"

// Counts C++ allocations while armed, to check the claim that a steady frame allocates nothing.
static std::atomic<bool> gCountAllocations{false};
static std::atomic<int> gAllocations{0};
// The statement adds to the count only while the flag is set, so the allocations of setup and of
// other tests stay out of it. Both variables are atomic because allocations may come from more
// than one thread.
TARVO_COUNT_ALLOCATIONS(if (gCountAllocations)++ gAllocations)

namespace eng {
namespace {

struct Rgb {
    int r, g, b;
};

// One world and one window serve the whole suite through the static members, while `pixels`,
// `width` and `height` belong to each test. Draw fills those three and At and AtWorld read them,
// so a test has to Draw before it looks at a pixel.
class RendererTest : public ::testing::Test {
protected:
    // This ends in one of three states that SetUp tells apart: `reran` with the exit status of the
    // child run, a `skipReason`, or an open `backend`.
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) {
                skipReason = "no DISPLAY and no xvfb-run to make one";
                return;
            }
            // readlink does not end the string itself. The zeroed buffer and the one byte held
            // back guarantee a terminator.
            char self[4096] = {};
            ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
            ASSERT_GT(n, 0);
            // The child gets a DISPLAY from xvfb-run, so it takes the other branch and does not
            // start a further run. The variable tells it that it is the child, -a picks a free
            // display number, and the same filter selects the same tests. The quotes keep the
            // shell from expanding a * in the filter.
            std::string command = "TARVO_UNDER_XVFB=1 xvfb-run -a -s '-screen 0 1280x1024x24' '" +
                                  std::string(self) + "' '--gtest_filter=" + GTEST_FLAG_GET(filter) + "'";
            rerunStatus = std::system(command.c_str());
            reran = true;
            return;
        }
        Log::SetEchoToStderr(false);
        // The window tells a world its size; the tests draw frames made by hand.
        world = new World();
        backend = new SdlBackend();
        BackendOptions options;
        options.audio = false;
        options.haptics = false;
        // Without vsync, Present does not have to wait for the display's refresh after each test
        // frame.
        options.window.vsync = false;
        if (!backend->Open(options)) {
            delete backend;
            backend = nullptr;
            // Under xvfb-run a window that does not open leaves `skipReason` empty, so SetUp fails
            // on the null backend. That failure reaches the parent through the exit status, where
            // a skip would have looked like a pass.
            if (!std::getenv("TARVO_UNDER_XVFB"))
                skipReason = "the DISPLAY does not give an OpenGL 3.3 window";
        }
    }
    static void TearDownTestSuite() {
        // The backend goes before the world it was opened with, the reverse of their making.
        // Deleting null is harmless, which covers the runs that opened no window.
        delete backend;
        backend = nullptr;
        delete world;
        world = nullptr;
    }
    void SetUp() override {
        if (reran) {
            // Every test of the suite reports the child's one status, so a single failure there
            // fails them all here. When the status is 0 the test body still runs, which is why
            // each body starts by returning on RanUnderXvfb: there is no backend to draw with.
            ASSERT_EQ(rerunStatus, 0) << "failed under xvfb-run (see its output above)";
            return;
        }
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        ASSERT_NE(backend, nullptr) << "no window under the virtual display";
    }

    // True when this test already ran, and passed, in the run under xvfb-run.
    bool RanUnderXvfb() const { return reran; }

    // Renders and reads back; pixel rows top first.
    void Draw(const RenderFrame& frame) {
        // The pixels are read between Render and Present because the back buffer's content is
        // undefined once it has been swapped. A failed read returns from Draw only; the calling
        // test goes on.
        backend->Render(frame, meshes);
        ASSERT_TRUE(backend->ReadPixels(pixels, width, height));
        backend->Present();
    }
    // A pixel by coordinates with the origin at the bottom left, as the UI and Input count them.
    Rgb At(int x, int y) const {
        // A point outside the picture reads the nearest edge pixel instead of memory outside the
        // buffer. The clamp needs a picture of at least one pixel, so Draw must have run.
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        // Rows are stored top first while y counts from the bottom, hence the flip: in a picture
        // 100 high, y 0 reads row 99 and y 99 reads row 0. Each pixel takes four bytes, of which
        // the fourth is left out.
        const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
        return {p[0], p[1], p[2]};
    }
    Rgb AtWorld(const RenderFrame& frame, Vec3 p) const {
        // The camera is copied so that the projection uses the size of the picture read back
        // without changing the caller's frame.
        RenderCamera camera = frame.camera;
        camera.viewportWidth = width;
        camera.viewportHeight = height;
        glm::vec4 clip = camera.ViewProjection() * glm::vec4(p.x, p.y, p.z, 1.0f);
        // Dividing by w gives -1..1 across the view, which is then mapped to pixels: 0 falls at
        // half the width, -1 at the left or bottom edge. The point must lie in front of the
        // camera, since behind it w changes sign and the result is mirrored.
        float x = (clip.x / clip.w * 0.5f + 0.5f) * width, y = (clip.y / clip.w * 0.5f + 0.5f) * height;
        return At(static_cast<int>(x), static_cast<int>(y));
    }
    // A plain frame: camera at the origin looking forward, white light from straight above.
    RenderFrame Empty() const {
        RenderFrame frame;
        frame.camera.position = {0, 0, 0};
        frame.camera.rotation = {};
        // A new test has read no picture yet and its width is 0, so the backend's size stands in
        // until the first Draw.
        frame.camera.viewportWidth = width > 0 ? width : backend->Width();
        frame.camera.viewportHeight = height > 0 ? height : backend->Height();
        frame.camera.background = {0, 0, 0, 1};
        frame.light.direction = Vec3::Down();
        frame.light.color = Color::White();
        return frame;
    }

    // gtest makes a new fixture object for each test, so whatever has to outlive one test is
    // static.
    static inline World* world = nullptr;
    static inline SdlBackend* backend = nullptr;
    static inline bool reran = false;
    static inline int rerunStatus = 0;
    static inline std::string skipReason;
    MeshLibrary meshes;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
};

TEST_F(RendererTest, TheSampleOfficeShowsItsFloorCharactersAndUi) {
    if (RanUnderXvfb()) return;
    RenderFrame frame;
    SampleOfficeOptions options;
    options.width = backend->Width();
    options.height = backend->Height();
    SampleOfficeLayout layout = BuildSampleOffice(frame, options);
    Draw(frame);
    ASSERT_EQ(width, backend->Width());

    std::set<int> colours;
    // Samples every 37th pixel and packs its three channels into one int, so the set counts
    // distinct colours.
    for (std::size_t i = 0; i < pixels.size(); i += 4 * 37)
        colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    EXPECT_GT(colours.size(), 200u) << "the picture is nearly flat";

    Rgb floor = AtWorld(frame, layout.floorSpot);
    EXPECT_GT(std::min({floor.r, floor.g, floor.b}), 170) << "the floor should be light";
    // The gap between the strongest and the weakest channel measures how far the colour is from
    // grey: 200, 190, 180 gives 20 and passes.
    EXPECT_LT(std::max({floor.r, floor.g, floor.b}) - std::min({floor.r, floor.g, floor.b}), 40)
        << "and near grey";
    Rgb enemy = AtWorld(frame, layout.enemyChest);
    EXPECT_GT(enemy.r, enemy.g + 60) << "the enemy's chest should be red";
    EXPECT_GT(enemy.r, enemy.b + 60);

    // The coin icon's centre is gold, the bar's filled half green and its empty half the dark track.
    const UiImage& bar = frame.images[1];
    // The indexes rely on the order in which BuildSampleOffice adds its images; adding one before
    // these moves both probes.
    const UiImage& coin = frame.images[2];
    Rgb gold = At(static_cast<int>(coin.rect.x + coin.rect.width * 0.35f),
                  static_cast<int>(coin.rect.y + coin.rect.height * 0.5f));
    EXPECT_GT(gold.r, 200);
    EXPECT_GT(gold.g, 120);
    EXPECT_LT(gold.b, 110);
    int barY = static_cast<int>(bar.rect.y + bar.rect.height * 0.5f);
    Rgb filled = At(static_cast<int>(bar.rect.x + bar.rect.width * 0.25f), barY);
    Rgb empty = At(static_cast<int>(bar.rect.x + bar.rect.width * 0.75f), barY);
    EXPECT_GT(filled.g, filled.r + 60);
    EXPECT_LT(empty.g, 150);
}

TEST_F(RendererTest, AScaledScenePassFillsTheWindowAndLeavesTheUiSharp) {
    if (RanUnderXvfb()) return;
    RenderFrame frame;
    SampleOfficeOptions options;
    options.width = backend->Width();
    options.height = backend->Height();
    SampleOfficeLayout layout = BuildSampleOffice(frame, options);
    Draw(frame);
    // Copied because the next Draw overwrites `pixels`.
    const std::vector<std::uint8_t> full = pixels;
    Rgb fullFloor = AtWorld(frame, layout.floorSpot), fullEnemy = AtWorld(frame, layout.enemyChest);
    // The backend is shared by the suite, so the scale has to return to 1 even when an ASSERT
    // leaves the test early. The destructor runs on every way out.
    struct Restore {
        ~Restore() { backend->SetSceneScale(1.0f); }
    } restore;
    backend->SetSceneScale(0.5f);
    Draw(frame);
    ASSERT_EQ(pixels.size(), full.size()) << "read back at the window's size";

    auto near = [](Rgb a, Rgb b, int within) {
        return std::abs(a.r - b.r) <= within && std::abs(a.g - b.g) <= within &&
               std::abs(a.b - b.b) <= within;
    };
    Rgb floor = AtWorld(frame, layout.floorSpot), enemy = AtWorld(frame, layout.enemyChest);
    EXPECT_TRUE(near(floor, fullFloor, 12)) << floor.r << "," << floor.g << "," << floor.b;
    EXPECT_TRUE(near(enemy, fullEnemy, 40)) << enemy.r << "," << enemy.g << "," << enemy.b;
    // Stretched over the whole area, not drawn into a corner of it.
    double total = 0;
    // Every fourth byte is alpha and is skipped, so the sum is divided by three channels per
    // pixel: 400 bytes are 100 pixels and 300 channels.
    for (std::size_t i = 0; i < full.size(); ++i)
        if (i % 4 != 3) total += std::abs(int(full[i]) - int(pixels[i]));
    EXPECT_LT(total / double(full.size() / 4 * 3), 8.0) << "mean difference per channel";

    // The bar is drawn at full resolution over the scaled picture: its inside is unchanged.
    const UiImage& bar = frame.images[1];
    const int barY = static_cast<int>(bar.rect.y + bar.rect.height * 0.5f);
    const int barX = static_cast<int>(bar.rect.x + bar.rect.width * 0.25f);
    std::vector<std::uint8_t> scaled = pixels;
    // Compares the 25 pixels around a point inside the filled part of the bar.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            Rgb now = At(barX + dx, barY + dy);
            // At reads the member `pixels`, so the full picture is put in its place for one look.
            // The scaled one must be put back before the next turn, or `now` would read the full
            // picture too.
            pixels = full;
            Rgb before = At(barX + dx, barY + dy);
            pixels = scaled;
            EXPECT_TRUE(near(now, before, 1)) << "at " << dx << "," << dy;
        }
}

TEST_F(RendererTest, ASteadyFrameReusesItsTextsAndAllocatesNothing) {
    if (RanUnderXvfb()) return;
    RenderFrame frame;
    SampleOfficeOptions options;
    options.width = backend->Width();
    options.height = backend->Height();
    BuildSampleOffice(frame, options);
    // The first frames may render texts and grow buffers. After three equal ones the last must not
    // have rendered any text anew.
    for (int i = 0; i < 3; ++i) Draw(frame);
    EXPECT_EQ(backend->Stats().textsRendered, 0);
    // Counting is on for Render alone. Draw is not used here because its read-back, and the checks
    // themselves, could allocate and would be counted as the renderer's.
    gAllocations = 0;
    gCountAllocations = true;
    backend->Render(frame, meshes);
    gCountAllocations = false;
    backend->Present();
    EXPECT_EQ(gAllocations.load(), 0);
}

TEST_F(RendererTest, MeshesOfOneKindShareADrawCall) {
    if (RanUnderXvfb()) return;
    auto callsFor = [&](int boxes) {
        RenderFrame frame = Empty();
        // Shadows are switched on so that the shadow pass is part of the count.
        frame.light.shadowStrength = 1;
        for (int i = 0; i < boxes; ++i) {
            MeshDraw d;
            // Ten boxes to a row, 0.3 apart, with integer division giving the row: box 57 is
            // column 7 of row 5, at x 0.6 and y 0.
            d.model = TRS({(i % 10) * 0.3f - 1.5f, (i / 10) * 0.3f - 1.5f, 8}, {}, Vec3::One() * 0.2f);
            // Each box has its own colour, so the equal counts also show that a different colour
            // does not cost another call.
            d.color = Color::FromHSV(i * 0.01f, 0.7f, 1);
            frame.meshes.push_back(d);
        }
        Draw(frame);
        return backend->DrawCalls();
    };
    int few = callsFor(3), many = callsFor(100);
    EXPECT_EQ(few, many);
    EXPECT_EQ(many, 2) << "one shadow pass and one lit pass";
}

TEST_F(RendererTest, ShadowsDarkenByTheLightsStrength) {
    if (RanUnderXvfb()) return;
    // A floor seen from above, a box floating to the left and the light falling at 45 degrees to
    // the right, so the shadow lands on open floor right of the middle.
    auto floorUnderBox = [&](float strength) {
        RenderFrame frame = Empty();
        frame.camera.position = {0, 10, 0};
        frame.camera.rotation = Quat::Euler(90, 0, 0);
        frame.light.direction = {1, -1, 0};
        frame.light.shadowStrength = strength;
        frame.ambient = {0.3f, 0.3f, 0.3f};
        MeshDraw floor;
        floor.mesh = MeshLibrary::Id(MeshKind::Plane);
        floor.color = {0.8f, 0.8f, 0.8f};
        frame.meshes.push_back(floor);
        MeshDraw box;
        box.model = TRS({-1, 2, 0}, {}, Vec3::One() * 0.8f);
        frame.meshes.push_back(box);
        Draw(frame);
        // The light moves one unit right for each unit it falls, so the box at x -1 and height 2
        // throws its shadow around x 1, the first probe. The second lies 2.5 further along z,
        // clear of the shadow.
        return std::pair{AtWorld(frame, {1, 0, 0}).g, AtWorld(frame, {1, 0, 2.5f}).g};
    };
    auto [noneShadow, noneLit] = floorUnderBox(0);
    auto [fullShadow, fullLit] = floorUnderBox(1);
    auto [halfShadow, halfLit] = floorUnderBox(0.5f);
    EXPECT_NEAR(noneShadow, noneLit, 3) << "strength 0 casts nothing";
    EXPECT_NEAR(fullLit, noneLit, 3) << "open floor is lit alike";
    EXPECT_LT(fullShadow, fullLit - 100) << "strength 1 leaves the ambient light alone";
    // In full shadow only the ambient light is left: 0.8 of the floor times 0.3 of ambient times
    // 255 is 61.2. The bracket adds up to 1, so green may lie from about 49 to 73.
    EXPECT_NEAR(fullShadow, 0.8f * 0.3f * 255 * (0.85f + 0.15f), 12);
    // Half strength has to lie clearly between the two, at least 40 levels from either side, so a
    // shadow that is merely on or off fails.
    EXPECT_GT(halfShadow, fullShadow + 40);
    EXPECT_LT(halfShadow, halfLit - 40);
}

TEST_F(RendererTest, FillMethodsKeepTheirSideOfTheImage) {
    if (RanUnderXvfb()) return;
    struct Case {
        FillMethod method;
        float kept[2], cut[2];  // probe points in the rect's 0..1 coordinates, origin bottom left
    };
    const Case cases[] = {
        {FillMethod::HorizontalLeft, {0.2f, 0.5f}, {0.8f, 0.5f}},
        {FillMethod::HorizontalRight, {0.8f, 0.5f}, {0.2f, 0.5f}},
        {FillMethod::VerticalBottom, {0.5f, 0.2f}, {0.5f, 0.8f}},
        {FillMethod::VerticalTop, {0.5f, 0.8f}, {0.5f, 0.2f}},
        // Radial starts at the top and turns clockwise, so a quarter is the top right.
        {FillMethod::Radial, {0.7f, 0.7f}, {0.3f, 0.7f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        RenderFrame frame = Empty();
        UiImage image;
        image.rect = {100, 100, 200, 200};
        image.color = {0, 1, 0, 1};
        // The straight fills show half the image and the radial one a quarter, so in every case
        // one probe falls inside the filled part and the other outside.
        image.fill = c.method == FillMethod::Radial ? 0.25f : 0.5f;
        image.fillMethod = c.method;
        frame.images.push_back(image);
        Draw(frame);
        auto probe = [&](const float* at) {
            // Turns a probe into window pixels inside the rect at 100,100: 0.2 becomes 140 and 0.8
            // becomes 260, either side of the middle at 200.
            return At(100 + static_cast<int>(at[0] * 200), 100 + static_cast<int>(at[1] * 200)).g;
        };
        EXPECT_GT(probe(c.kept), 200);
        EXPECT_LT(probe(c.cut), 20);
    }
}

TEST_F(RendererTest, EveryPictureIsDrawnAndDiffersFromTheOthers) {
    if (RanUnderXvfb()) return;
    RenderFrame frame = Empty();
    const int cell = 96;
    for (int i = 1; i < static_cast<int>(Picture::Count); ++i) {
        UiImage image;
        // Five cells to a row, counted from the bottom left: picture 7 goes to column 2 of row 1,
        // at 192,96. The reading loop below repeats this arithmetic, so the two must change
        // together.
        image.rect = {static_cast<float>((i % 5) * cell), static_cast<float>((i / 5) * cell), cell, cell};
        image.picture = static_cast<Picture>(i);
        frame.images.push_back(image);
    }
    Draw(frame);
    // Holds the sampled pixels of each picture so far. Inserting an equal set fails, so only
    // pictures alike in every sample count as the same.
    std::set<std::vector<std::uint8_t>> seen;
    for (int i = 1; i < static_cast<int>(Picture::Count); ++i) {
        SCOPED_TRACE(std::string(Pictures::Name(static_cast<Picture>(i))));
        std::vector<std::uint8_t> cellPixels;
        int painted = 0;
        for (int y = 0; y < cell; y += 2) {
            for (int x = 0; x < cell; x += 2) {
                Rgb p = At((i % 5) * cell + x, (i / 5) * cell + y);
                // The background is black, so a sample counts as painted once its three channels
                // add up to more than 30.
                painted += p.r + p.g + p.b > 30;
                cellPixels.insert(cellPixels.end(),
                                  {static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                                   static_cast<std::uint8_t>(p.b)});
            }
        }
        // Every second pixel both ways makes 48 by 48, or 2304 samples; a picture must paint more
        // than 230 and fewer than 2188 of them.
        const int total = (cell / 2) * (cell / 2);
        EXPECT_GT(painted, total / 10) << "hardly anything drawn";
        EXPECT_LT(painted, total * 95 / 100) << "no transparent surround";
        EXPECT_TRUE(seen.insert(cellPixels).second) << "looks like another picture";
    }
}

TEST_F(RendererTest, ScreenshotIsAPngOfTheDrawableSize) {
    if (RanUnderXvfb()) return;
    RenderFrame frame = Empty();
    backend->Render(frame, meshes);
    // The process id in the name keeps test runs at the same time from writing to one file.
    std::string path =
        (std::filesystem::temp_directory_path() / ("tarvo_shot_" + std::to_string(getpid()) + ".png"))
            .string();
    // Taken before Present for the same reason as in Draw.
    ASSERT_TRUE(backend->SaveScreenshot(path));
    backend->Present();
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, 24> head{};
    file.read(reinterpret_cast<char*>(head.data()), head.size());
    // Removed before the checks, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), head.begin()));
    auto be32 = [&](int at) {
        // PNG stores numbers with the high byte first: 0, 0, 5, 0 is 5 times 256, or 1280. The
        // width starts at byte 16, after the 8-byte signature and the length and name of the first
        // chunk, and the height follows at 20.
        return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
    };
    EXPECT_EQ(be32(16), backend->Width());
    EXPECT_EQ(be32(20), backend->Height());
    EXPECT_FALSE(backend->SaveScreenshot("/nonexistent-dir/shot.png"));
}

TEST_F(RendererTest, PicturesReadFromTheirCacheAreTheOnesDrawnAndABadCacheIsDrawnAgain) {
    if (RanUnderXvfb()) return;
    // Bake draws with a vertex array given by its caller. This one holds the four corners of a
    // unit square, two floats each at attribute 0, and is made in the context that the suite's
    // backend opened.
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    // Every level of the atlas's texture, as the renderer will sample it.
    auto bake = [vao](const std::filesystem::path& cache) {
        // Each call makes a new atlas, so only the cache file can carry pictures from one call to
        // the next. The levels are copied out before the atlas goes.
        PictureAtlas atlas;
        EXPECT_TRUE(atlas.Bake(vao, cache));
        std::vector<std::vector<std::uint8_t>> levels;
        glBindTexture(GL_TEXTURE_2D, atlas.Texture());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int level = 0; level < 16; ++level) {
            // Both start at 0 and stay 0 for a level that does not exist, which ends the loop
            // after the last mipmap.
            GLint w = 0, h = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
            if (w == 0 || h == 0) break;
            levels.emplace_back(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, levels.back().data());
        }
        return levels;
    };
    // Counts only the messages that mention the picture cache, so other log lines do not disturb
    // the checks.
    auto cacheLines = [](const LogCapture& log) {
        return std::count_if(log.Messages().begin(), log.Messages().end(), [](const LogMessage& m) {
            return m.text.find("picture cache") != std::string::npos;
        });
    };
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarvo-atlas-cache-" + std::to_string(getpid()));
    // An earlier process with the same id may have left its folder, and an old cache there would
    // spoil the first bake.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path cache = folder / "pictures.cache";

    // Drawn without a cache file, this is the reference that each later bake has to match in every
    // level.
    const auto drawn = bake({});
    ASSERT_GT(drawn.size(), 1u) << "mipmapped";
    EXPECT_EQ(bake(cache), drawn) << "drawn, then written";
    ASSERT_TRUE(std::filesystem::exists(cache));
    {
        LogCapture log;
        EXPECT_EQ(bake(cache), drawn) << "read back";
        EXPECT_EQ(cacheLines(log), 0);
    }
    {
        // Opening for both reading and writing keeps the content, so only the byte at offset 1000
        // is replaced. The block closes the file before the next bake reads it.
        std::fstream damage(cache, std::ios::binary | std::ios::in | std::ios::out);
        damage.seekp(1000);
        damage.put('\x5a');
    }
    {
        LogCapture log;
        EXPECT_EQ(bake(cache), drawn) << "drawn again";
        EXPECT_EQ(cacheLines(log), 1) << "said once";
    }
    {
        // A quiet bake after the noisy one shows that the damaged file was replaced, not just
        // passed over.
        LogCapture log;
        EXPECT_EQ(bake(cache), drawn) << "written anew";
        EXPECT_EQ(cacheLines(log), 0);
    }
    std::filesystem::remove_all(folder);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
}

}  // namespace
}  // namespace eng
