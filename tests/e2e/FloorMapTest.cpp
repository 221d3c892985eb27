// `tarvo --map N FILE.png` on the shipped floors: the picture it writes shows each enemy in its kind's
// colour where the floor puts it, the start, end and group lines where they stand, and the legend;
// a floor or a file it cannot use is one line and exit code 2.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/FloorMap.h"
#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/EnemyBehaviours.h"
#include "gameplay/combat/EnemyGroup.h"
#include "gameplay/combat/Explosive.h"
#include "gameplay/combat/Trigger.h"
#include "gameplay/level/LevelLayout.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "tests/support/E2eRunFolder.h"
#include "tests/support/PngImage.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;
namespace Colour = FloorPlanColour;

const std::string kContent = std::string(TARVO_SOURCE_DIR) + "/content";

struct MapRun {
    int exitCode = -1;
    std::string err;
};

MapRun RunTarvo(const std::string& args, const fs::path& folder) {
    std::string command = std::string(TARVO_HEADLESS_BINARY) + " --content '" + kContent + "' " + args +
                          " >/dev/null 2>" + (folder / "err").string();
    int status = std::system(command.c_str());
    std::ifstream in(folder / "err");
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {std::istreambuf_iterator<char>(in), {}}};
}

struct Png : test_support::PngImage {
    eng::Rgba At(eng::Point2 p) const {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
        const unsigned char* c = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {c[0], c[1], c[2], c[3]};
    }
};

// What the floor holds, read here from the scene on its own: the kind of each enemy by its behaviours.
eng::Rgba KindColour(const Enemy& e) {
    const eng::Object& o = e.GetObject();
    const bool armed = o.GetComponentInChildren<Enemy_ShootPlayer>(true);
    if (o.GetComponentInChildren<Enemy_FollowPath>(true))
        return armed ? Colour::kArmedPathRunner : Colour::kPathRunner;
    if (o.GetComponentInChildren<Enemy_ChairMove>(true)) return Colour::kChairRider;
    if (o.GetComponentInChildren<Enemy_Dive>(true)) return Colour::kDiver;
    if (o.GetComponentInChildren<Enemy_MoveToPoint>(true)) return Colour::kRunner;
    return armed ? Colour::kShooter : Colour::kEnemy;
}

class FloorMapTest : public ::testing::Test {
protected:
    test_support::E2eRunFolder scratch{"tarvo-floor-map"};
    fs::path folder = scratch.path;
};

TEST_F(FloorMapTest, ThePlanShowsEachEnemyByKindAndTheLinesWhereTheFloorPutsThem) {
    const fs::path file = folder / "floor1.png";
    MapRun run = RunTarvo("--map 1 '" + file.string() + "'", folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Png png;
    ASSERT_TRUE(test_support::ReadPng(file, png)) << file;

    // The same plan drawn in this process gives the frame (where a metre of the floor lands).
    eng::ContentLibrary library(kContent);
    std::string error;
    ASSERT_TRUE(library.LoadIndex(error)) << error;
    auto plan = DrawFloorPlan(library, 1, error);
    ASSERT_TRUE(plan) << error;
    EXPECT_EQ(png.width, plan->image.Width());
    EXPECT_EQ(png.height, plan->image.Height());
    const FloorPlanFrame& frame = plan->frame;
    // Landscape, a floor of about 120 m at 12 pixels a metre, plus margins.
    EXPECT_GT(png.width, 120 * 12);
    EXPECT_LT(png.height, png.width / 3);

    eng::World world;
    world.SetHooksEnabled(false);
    world.SetContent(&library);
    eng::LogCapture quiet;
    ASSERT_NE(library.LoadScene(world, "SCN_Level_1"), nullptr);
    std::vector<Enemy*> enemies;
    world.FindObjectsOfType(enemies, true);
    ASSERT_FALSE(enemies.empty());
    std::vector<eng::Rgba> kindsSeen;
    for (const Enemy* e : enemies) {
        SCOPED_TRACE(e->GetObject().Name());
        EXPECT_EQ(png.At(frame.ToPixel(e->GetObject().Position())), KindColour(*e));
        if (std::find(kindsSeen.begin(), kindsSeen.end(), KindColour(*e)) == kindsSeen.end())
            kindsSeen.push_back(KindColour(*e));
    }
    // Floor 1 shows four kinds.
    EXPECT_GE(kindsSeen.size(), 4u);

    std::vector<LevelStart*> starts;
    std::vector<LevelEnd*> ends;
    std::vector<EnemyGroup*> groups;
    world.FindObjectsOfType(starts, true);
    world.FindObjectsOfType(ends, true);
    world.FindObjectsOfType(groups, true);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(ends.size(), 1u);
    // Off the ride's line (x = -4.5, between the desks), where nothing else is drawn.
    const float startZ = starts[0]->StartTrigger()->GetObject().Position().z;
    const float endZ = ends[0]->EndLevelTrigger()->GetObject().Position().z;
    EXPECT_EQ(png.At(frame.ToPixel({-4.5f, 0, startZ})), Colour::kStartLine);
    EXPECT_EQ(png.At(frame.ToPixel({-4.5f, 0, endZ})), Colour::kEndLine);
    // The ride's line, and the aisle beside it.
    EXPECT_EQ(png.At(frame.ToPixel({-3.0f, 0, 30})), Colour::kFloor);
    EXPECT_EQ(png.At(frame.ToPixel({0, 0, 30})), Colour::kRide);
    ASSERT_EQ(groups.size(), 3u);
    for (const EnemyGroup* g : groups) {
        // The trigger's first dash spans its first 0.6 m from the side.
        const float z = g->EnterTriggger()->GetObject().Position().z;
        EXPECT_EQ(png.At(frame.ToPixel({-5.7f, 0, z})), Colour::kGroupTrigger) << "group at " << z;
    }
    std::vector<Explosive*> hazards;
    world.FindObjectsOfType(hazards, true);
    int barrelsSeen = 0;
    for (const Explosive* h : hazards)
        if (!dynamic_cast<const Extinguisher*>(h) &&
            png.At(frame.ToPixel(h->GetObject().Position())) == Colour::kBarrel)
            ++barrelsSeen;
    EXPECT_GE(barrelsSeen, 2);

    // The legend, under the plan, carries every colour.
    const float planBottom = frame.ToPixel({7.3f, 0, 0}).y;
    for (eng::Rgba c : {Colour::kShooter, Colour::kRunner, Colour::kDiver, Colour::kChairRider,
                        Colour::kPathRunner, Colour::kArmedPathRunner, Colour::kBarrel, Colour::kExtinguisher,
                        Colour::kGlass, Colour::kStartLine, Colour::kGroupTrigger, Colour::kSecretary}) {
        bool found = false;
        for (int y = static_cast<int>(planBottom) + 2; y < png.height && !found; ++y)
            for (int x = 0; x < png.width && !found; ++x) found = png.At({x + 0.5f, y + 0.5f}) == c;
        EXPECT_TRUE(found) << "legend colour " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST_F(FloorMapTest, AFloorOrFileItCannotUseIsOneLineAndExitCodeTwo) {
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"--map 0 plan.png", "tarvo: --map: expected a floor number from 1, found \"0\""},
        {"--map two plan.png", "tarvo: --map: expected a floor number from 1, found \"two\""},
        {"--map 1", "tarvo: --map needs a PNG file after the floor number"},
        {"--map 99 plan.png",
         "tarvo: --map 99: there is no floor 99 in " + kContent + " (its floors are 1 to 12)"},
        {"--map 1 '" + (folder / "no-such-folder" / "plan.png").string() + "'",
         "tarvo: --map: " + (folder / "no-such-folder" / "plan.png").string() + ": cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        MapRun run = RunTarvo(c.args, folder);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
}

}  // namespace
}  // namespace Tarvo
