/*
 * Checks WritePng() by writing small RGBA images into a temporary folder. One test decodes the
 * file again with stb_image and compares size and bytes, so the writer is not judged by its own
 * code. The other hands in a path or sizes that cannot work and expects an error text that names
 * the trouble, with no file left behind.
 */
#include "app/Png.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/Fixtures.h"

// The test reads the files back with the library's own decoder.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace bf {
namespace {

TEST(Png, RoundTripKeepsSizeAndPixels)
{
    const int width = 5, height = 3;
    std::vector<uint8_t> rgba(width * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        // 37 is odd, so the 60 bytes all differ modulo 256 (i = 7 gives 270, stored as 14); a
        // swapped row or channel would show, and alpha varies too.
        rgba[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    const fixture::TempDir tmp;
    const auto path = std::filesystem::path(tmp.Path()) / "shot.png";
    const Result<void> written = WritePng(path.string(), width, height, rgba);
    ASSERT_TRUE(written) << written.ErrorText();
    ASSERT_TRUE(std::filesystem::exists(path));

    int w = 0, h = 0, channels = 0;
    // The 4 asks for RGBA output whatever the file holds; channels receives the file's own count.
    unsigned char* read = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(std::vector<uint8_t>(read, read + w * h * 4), rgba) << "first row in the file is the first row given";
    stbi_image_free(read);
    std::filesystem::remove_all(path.parent_path());
}

TEST(Png, BadInputIsReportedWithThePath)
{
    const std::vector<uint8_t> four(4 * 4 * 4, 200);
    struct Case {
        std::string path;
        int width, height;
        size_t bytes;
        std::string expected;
    };
    const fixture::TempDir tmp;
    const std::string dir = tmp.Path();
    // Each case breaks one thing: 63 bytes instead of 64 for the short one, while the zero-width
    // one passes 0 bytes, which agrees with 0x4, so the size itself must be refused.
    const std::vector<Case> cases = {
        {dir + "/missing/folder/shot.png", 4, 4, four.size(), "missing/folder/shot.png"},
        {dir + "/short.png", 4, 4, four.size() - 1, "expected 64 bytes"},
        {dir + "/zero.png", 0, 4, 0, "0x4"},
        {dir + "/negative.png", -4, 4, four.size(), "-4x4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Result<void> written =
            WritePng(c.path, c.width, c.height, std::vector<uint8_t>(four.begin(), four.begin() + c.bytes));
        EXPECT_FALSE(written);
        EXPECT_NE(written.ErrorText().find(c.expected), std::string::npos) << written.ErrorText();
        EXPECT_FALSE(std::filesystem::exists(c.path));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bf
