// The file that keeps the baked pictures between starts: what it wrote comes back byte for byte,
// and a file that is not exactly that is refused with a reason naming it, never read on its word.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/sdl/PictureAtlasCache.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Each test gets a new empty folder, so `file` names a cache that does not exist until the test
// writes it. Bytes and SetBytes go to the disk directly, not through PictureAtlasCache, so a test
// can damage what Write made and then ask Read about it.
class PictureAtlasCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvo-picture-cache-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's own
        // writable buffer, and `folder` may take the name only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "pictures.cache";
        // The bytes step by 7 and wrap at 256: 3, 10, 17 and so on, with 255 at index 36 followed
        // by 6. Neighbours differ, so a payload read back one byte off would not compare equal.
        for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    void TearDown() override {
        // The error_code overload reports a failed removal instead of throwing, so cleaning up
        // cannot fail a test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::vector<char> Bytes() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void SetBytes(const std::vector<char>& bytes) const {
        // Truncating matters for the cases that shorten the file: without it the old tail would
        // stay behind the new bytes. The stream closes on return, so a Read that follows sees the
        // whole content.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    static constexpr std::uint64_t kKey = 0x1234'5678'9abc'def0ull;
    fs::path folder, file;
    std::vector<std::uint8_t> payload = std::vector<std::uint8_t>(4096);
};

TEST_F(PictureAtlasCacheTest, WhatIsWrittenIsReadBackAndNoFileIsNoProblem) {
    std::string problem;
    EXPECT_FALSE(PictureAtlasCache::Read(file, kKey, payload.size(), problem));
    EXPECT_EQ(problem, "") << "a first start has no cache, and that is not worth a word";

    ASSERT_TRUE(PictureAtlasCache::Write(file, kKey, payload, problem)) << problem;
    EXPECT_FALSE(fs::exists(folder / "pictures.cache.new")) << "the temporary file is renamed";
    auto read = PictureAtlasCache::Read(file, kKey, payload.size(), problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(*read, payload);
}

TEST_F(PictureAtlasCacheTest, AFileThatIsNotExactlyThisAtlasIsRefusedWithItsReason) {
    std::string problem;
    ASSERT_TRUE(PictureAtlasCache::Write(file, kKey, payload, problem)) << problem;
    // The intact file is kept once and each case damages its own copy, so no damage carries over
    // into the next case.
    const std::vector<char> good = Bytes();
    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
        std::uint64_t key;
        std::size_t expected;
        const char* reason;
    };
    const std::size_t size = payload.size();
    // The first eight cases change the bytes and ask with the right key and size. The last two
    // leave the file as written and change only what the caller asks for: the key, or twice the
    // payload's size.
    const Case cases[] = {
        {"cut short", [](std::vector<char>& b) { b.resize(b.size() - 1); }, kKey, size, "bytes, not"},
        {"longer", [](std::vector<char>& b) { b.push_back(0); }, kKey, size, "bytes, not"},
        {"empty", [](std::vector<char>& b) { b.clear(); }, kKey, size, "is 0 bytes"},
        {"another kind of file", [](std::vector<char>& b) { b[0] = 'X'; }, kKey, size, "not a picture cache"},
        {"another version", [](std::vector<char>& b) { b[8] = 9; }, kKey, size, "version 9"},
        {"a payload byte changed", [](std::vector<char>& b) { b[b.size() / 2] ^= 1; }, kKey, size, "damaged"},
        {"the checksum changed", [](std::vector<char>& b) { b[12] ^= 1; }, kKey, size, "damaged"},
        // The header's own count is never what sizes the read.
        {"a header claiming more", [](std::vector<char>& b) { b[31] = 0x7f; }, kKey, size, "says it holds"},
        {"drawn by something else", [](std::vector<char>&) {}, kKey + 1, size,
         "other shaders or another driver"},
        {"an atlas of another size", [](std::vector<char>&) {}, kKey, size * 2, "bytes, not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> bytes = good;
        c.damage(bytes);
        SetBytes(bytes);
        EXPECT_FALSE(PictureAtlasCache::Read(file, c.key, c.expected, problem));
        EXPECT_NE(problem.find(file.string()), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    }
}

TEST_F(PictureAtlasCacheTest, AFolderThatCannotTakeTheFileSaysSoAndLeavesNothing) {
    std::string problem;
    // Nothing creates "gone", so Write has no folder to put its file in. The last check also holds
    // Write to not creating that folder itself.
    fs::path missing = folder / "gone" / "pictures.cache";
    EXPECT_FALSE(PictureAtlasCache::Write(missing, kKey, payload, problem));
    EXPECT_NE(problem.find(missing.string()), std::string::npos) << problem;
    EXPECT_FALSE(fs::exists(folder / "gone"));
}

TEST(PictureAtlasCacheKeyTest, EveryPartAndWhereItEndsChangesTheKey) {
    const std::uint64_t key = PictureAtlasCache::KeyOf({"shader", "llvmpipe"});
    EXPECT_EQ(key, PictureAtlasCache::KeyOf({"shader", "llvmpipe"}));
    EXPECT_NE(key, PictureAtlasCache::KeyOf({"shader", "llvmpipf"}));
    // Both lists join to "shaderllvmpipe" and differ only in where the first part ends, so a key
    // made from the joined letters alone would be equal here.
    EXPECT_NE(key, PictureAtlasCache::KeyOf({"shade", "rllvmpipe"}));
    EXPECT_NE(key, PictureAtlasCache::KeyOf({"shader", "llvmpipe", ""}));
}

}  // namespace
}  // namespace eng
