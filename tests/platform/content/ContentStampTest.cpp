#include <elf.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/ContentStamp.h"
#include "platform/core/Sha256.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

// The standard's own examples (FIPS 180-4 and its test vectors), fed whole and in uneven pieces, by
// both engines (on a processor without SHA instructions the fastest is the portable one).
TEST(Sha256, MatchesTheStandardsVectors)
{
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sha256::Hex(Sha256::Of(c.input)), c.digest) << c.input.size() << " bytes";
        for (const Sha256::Engine engine : {Sha256::Engine::Fastest, Sha256::Engine::Portable}) {
            Sha256 whole(engine);
            whole.Update(c.input);
            EXPECT_EQ(Sha256::Hex(whole.Finish()), c.digest) << c.input.size() << " bytes, engine " << int(engine);
            Sha256 pieces(engine);
            for (size_t at = 0, step = 1; at < c.input.size(); at += step, step = step * 3 % 97 + 1) {
                pieces.Update(std::string_view(c.input).substr(at, step));
            }
            EXPECT_EQ(Sha256::Hex(pieces.Finish()), c.digest) << c.input.size() << " bytes in pieces, engine " << int(engine);
        }
    }
}

// The padding's edge: a message that ends just before, at and after the 56 bytes of a block that
// leave room for the length, cut at every point.
TEST(Sha256, AnyCutOfTheInputGivesTheSameDigest)
{
    for (size_t size : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u}) {
        std::string input;
        for (size_t i = 0; i < size; ++i) {
            input.push_back(char(i * 7 + 3));
        }
        const Sha256::Digest whole = Sha256::Of(input);
        for (size_t cut = 0; cut <= size; ++cut) {
            Sha256 two;
            two.Update(std::string_view(input).substr(0, cut));
            two.Update(std::string_view(input).substr(cut));
            EXPECT_EQ(two.Finish(), whole) << size << " bytes cut at " << cut;
        }
    }
}

// The stamp is outside input: it vouches only when it is exactly the stamp of these bytes and this
// build, and anything else (a missing, damaged or stale stamp) is a quiet no.
TEST(ContentStamp, VouchesOnlyForTheSameBytesAndBuild)
{
    const std::string bytes = "{\"levels\": []}\n";
    const std::string id = "c0ffee0123456789";
    const std::string good = ContentStamp::Text(bytes, id);
    struct Case {
        const char* name;
        std::string stamp;   // the file's text
        std::string bytes;   // the content asked about
        std::string buildId;
        bool vouches;
    };
    std::string flipped = good;
    flipped[flipped.size() - 2] = flipped[flipped.size() - 2] == '0' ? '1' : '0';
    std::string upper = good;
    for (char& ch : upper) {
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    }
    const Case cases[] = {
        {"the stamp of these bytes", good, bytes, id, true},
        {"one byte more in the file", good, bytes + " ", id, false},
        {"another build", good, bytes, "c0ffee0123456788", false},
        {"a program without a build id", ContentStamp::Text(bytes, ""), bytes, "", false},
        {"empty", "", bytes, id, false},
        {"cut short", good.substr(0, good.size() - 1), bytes, id, false},
        {"more after it", good + "sha-256 0\n", bytes, id, false},
        {"a digit of the hash changed", flipped, bytes, id, false},
        {"in capitals", upper, bytes, id, false},
        {"NUL bytes", std::string(good.size(), '\0'), bytes, id, false},
    };
    for (const Case& c : cases) {
        fixture::TempDir dir;
        const std::string path = dir / ContentStamp::kFileName;
        std::ofstream(path, std::ios::binary) << c.stamp;
        EXPECT_EQ(ContentStamp::Vouches(path, c.bytes, c.buildId), c.vouches) << c.name;
    }
    fixture::TempDir dir;
    EXPECT_FALSE(ContentStamp::Vouches(dir / "missing", bytes, id));
    EXPECT_FALSE(ContentStamp::Vouches(dir.Path(), bytes, id)) << "a folder";
    EXPECT_FALSE(ContentStamp::Vouches("", bytes, id)) << "no path";
}

std::vector<uint8_t> Note(uint32_t type, const std::string& name, const std::vector<uint8_t>& desc)
{
    std::vector<uint8_t> out(sizeof(Elf64_Nhdr));
    const Elf64_Nhdr header{uint32_t(name.size() + 1), uint32_t(desc.size()), type};
    std::memcpy(out.data(), &header, sizeof header);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    out.resize((out.size() + 3) & ~size_t(3));
    out.insert(out.end(), desc.begin(), desc.end());
    out.resize((out.size() + 3) & ~size_t(3));
    return out;
}

// The build id is the GNU note's descriptor, wherever in the segment it sits; a note whose sizes run
// past the segment ends the search with none.
TEST(ContentStamp, FindsTheBuildIdAmongNotes)
{
    const std::vector<uint8_t> id{0xb1, 0xda, 0x2c, 0xa4, 0x60};
    std::vector<uint8_t> notes = Note(NT_GNU_ABI_TAG, "GNU", {0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0});
    const std::vector<uint8_t> other = Note(NT_GNU_BUILD_ID, "XYZ", {1, 2, 3, 4});
    notes.insert(notes.end(), other.begin(), other.end());
    const std::vector<uint8_t> build = Note(NT_GNU_BUILD_ID, "GNU", id);
    notes.insert(notes.end(), build.begin(), build.end());
    EXPECT_EQ(ContentStamp::BuildIdInNotes(notes.data(), notes.size()), "b1da2ca460");
    for (size_t cut = 0; cut < notes.size(); ++cut) {
        EXPECT_EQ(ContentStamp::BuildIdInNotes(notes.data(), cut), "") << "cut at " << cut;
    }
    std::vector<uint8_t> overlong = build;
    overlong[4] = 0xff;  // the descriptor's size
    EXPECT_EQ(ContentStamp::BuildIdInNotes(overlong.data(), overlong.size()), "");
    // This program's own, as the linker wrote it.
    EXPECT_EQ(ContentStamp::ProgramBuildId().size() % 2, 0u);
    EXPECT_FALSE(ContentStamp::ProgramBuildId().empty());
}

}  // namespace
}  // namespace bf
