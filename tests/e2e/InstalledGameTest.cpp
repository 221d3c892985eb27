// The Debian package of this build, unpacked into a temporary root: its dependencies come from the
// libraries we link, it carries the desktop entry, the icon and the font, and its game plays the
// first floor on its own files.

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/E2eRunFolder.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

// Runs a shell command; its standard output, and its exit status in `status`.
std::string Shell(const std::string& command, int& status) {
    // The status is the raw wait status from pclose, so callers compare it with 0 only; -1 means
    // the pipe could not be opened. Standard error is not captured, which is why the commands
    // redirect it themselves.
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    std::array<char, 4096> buffer{};
    // The output is read to its end before pclose, since a child still writing to a closed pipe
    // would be stopped by a signal. Appending n bytes handles short reads.
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    status = ::pclose(pipe);
    return out;
}

std::string LastLine(const std::string& text) {
    // Trailing newlines go first, or rfind would stop at the final one and return nothing:
    // "a\nb\n" gives "b". Text without a newline is returned whole.
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    auto newline = t.rfind('\n');
    return newline == std::string::npos ? t : t.substr(newline + 1);
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(InstalledGameTest, ThePackageUnpacksAndItsGamePlaysAFloorOnItsOwnFiles) {
    if (std::system("command -v dpkg-deb >/dev/null 2>&1 && command -v cpack >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no dpkg-deb or cpack";
    test_support::E2eRunFolder folder("tarvo-package");
    const fs::path root = folder.path / "root";
    int status = 0;
    // The script's standard error goes to a log, shown if packaging fails, so that the printed
    // text can end with the package's path.
    std::string printed = Shell(std::string(TARVO_SOURCE_DIR) + "/scripts/package.sh --build-dir " +
                                    TARVO_BINARY_DIR + " --output " + (folder.path / "out").string() + " 2>" +
                                    (folder.path / "package.log").string(),
                                status);
    ASSERT_EQ(status, 0) << ReadText(folder.path / "package.log");
    const fs::path deb = LastLine(printed);
    ASSERT_TRUE(fs::is_regular_file(deb)) << "the last line names the package: " << printed;
    EXPECT_EQ(deb.extension(), ".deb");

    std::string depends = Shell("dpkg-deb -f '" + deb.string() + "' Depends", status);
    ASSERT_EQ(status, 0);
    // Names are matched as parts of the field, so version suffixes do not matter: "libpng" is
    // found in "libpng16-16".
    for (const char* library : {"libbullet", "libsdl2-2.0", "libsdl2-ttf", "libepoxy", "libpng"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    // Extracting with -x only unpacks the files: it installs nothing on the machine and runs no
    // package scripts.
    ASSERT_EQ(std::system(("dpkg-deb -x '" + deb.string() + "' '" + root.string() + "'").c_str()), 0);

    const fs::path share = root / "usr" / "share";
    std::string desktop = ReadText(share / "applications" / "tarvo.desktop");
    // A closing newline pins the whole value, so "Exec=tarvo" followed by arguments would not
    // match. Categories has none and may list more after Game.
    for (const char* line : {"Type=Application\n", "Exec=tarvo\n", "Icon=tarvo\n", "Categories=Game;"})
        EXPECT_NE(desktop.find(line), std::string::npos) << line;
    EXPECT_TRUE(fs::is_regular_file(share / "tarvo" / "fonts" / "Comfortaa-Bold.ttf"));
    // The icon: a square picture with a see-through corner and a solid middle.
    png_image icon{};
    // libpng's simplified reader wants a zeroed struct with the version set before the first call.
    icon.version = PNG_IMAGE_VERSION;
    fs::path iconFile = share / "icons" / "hicolor" / "256x256" / "apps" / "tarvo.png";
    ASSERT_TRUE(png_image_begin_read_from_file(&icon, iconFile.c_str())) << iconFile;
    // The format must be chosen before PNG_IMAGE_SIZE, which works out the buffer from it: four
    // bytes a pixel for RGBA.
    icon.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(icon));
    ASSERT_TRUE(png_image_finish_read(&icon, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(icon.width, 256u);
    EXPECT_EQ(icon.height, 256u);
    EXPECT_EQ(pixels[3], 0) << "corner alpha";
    // Row 128, column 128 is pixel 32896 of a 256-wide picture, and its alpha is byte 32896 * 4 +
    // 3 = 131587.
    EXPECT_EQ(pixels[(128 * 256 + 128) * 4 + 3], 255) << "middle alpha";

    // Run from a folder of its own, with nothing pointing at the checkout.
    const std::string bin = (root / "usr" / "bin").string();
    // Clearing TARVO_CONTENT makes the game find its content by itself; the check below wants that
    // to be the unpacked folder.
    const std::string prefix = "cd '" + folder.path.string() + "' && env -u TARVO_CONTENT ";
    std::string check = Shell(prefix + bin + "/tarvo-headless --check-content 2>/dev/null", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(check.find((share / "tarvo" / "content").string()), std::string::npos) << check;

    const fs::path events = folder.path / "events.jsonl";
    Shell(prefix + bin + "/tarvo-headless --headless --autoplay --seconds 30 --data-dir '" +
              (folder.path / "data").string() + "' --events '" + events.string() + "' 2>/dev/null",
          status);
    EXPECT_EQ(status, 0);
    bool won = false;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line);
        if (e["event"] == "level_end") {
            // Only the first level_end counts, so a lost first attempt fails the test even if a
            // later one is won.
            won = e["won"] == true && e["level"] == 1;
            break;
        }
    }
    EXPECT_TRUE(won) << "the installed game plays the first floor through";

    // The installed window: its module and font come from the package too.
    bool hasDisplay = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    // Without a window program, or without a real or virtual display, the test ends here and keeps
    // the results of the checks above.
    if (std::string(TARVO_WINDOW_BINARY).empty() ||
        (!hasDisplay && std::system("command -v xvfb-run >/dev/null 2>&1") != 0))
        return;
    const fs::path shot = folder.path / "installed.png";
    // The -a option lets xvfb-run pick a free display number. A separate data folder starts the
    // window from a fresh save, not from the progress of the headless run.
    Shell(prefix + (hasDisplay ? "" : "xvfb-run -a -s '-screen 0 1280x2048x24' ") + bin +
              "/tarvo --screenshot '" + shot.string() + "' --at-frame 2 --data-dir '" +
              (folder.path / "window").string() + "' >/dev/null 2>&1",
          status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::is_regular_file(shot)) << "the installed game opens its window";
}

}  // namespace
}  // namespace Tarvo
