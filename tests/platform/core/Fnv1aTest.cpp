/*
 * Holds the 64-bit FNV-1a hash, and the two fingerprints other code takes of a token and of a
 * scene file, to fixed results. The first test compares whole and split input with literal values.
 * The later ones go through the callers, and the last checks the file reader against an in-memory
 * hash of the same bytes.
 */
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Fnv1a.h"
#include "platform/sdk/AttributionSdk.h"
#include "session/Replay.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

std::string Hex(uint64_t value)
{
    // Sixteen digits and the terminating null fill the array exactly. The zero padding keeps
    // leading zeros, so each value has the same length as the literals it is compared with.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

TEST(Fnv1a, GivesThePublishedValuesHoweverTheBytesAreSplit)
{
    const struct {
        std::string bytes;
        const char* hash;
    } cases[] = {
        {"", "cbf29ce484222325"},
        {"a", "af63dc4c8601ec8c"},
        {"foobar", "85944171f73967e8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Hex(Fnv1a::Of(c.bytes.data(), c.bytes.size())), c.hash);
        // Both ends are included, so "foobar" is split in seven ways, and cuts 0 and 6 feed one
        // empty update that must leave the state alone.
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            Fnv1a h;
            h.Update(c.bytes.data(), cut);
            h.Update(c.bytes.data() + cut, c.bytes.size() - cut);
            EXPECT_EQ(Hex(h.Value()), c.hash) << "cut at " << cut;
        }
    }
}

// A recording keeps its scene file's fingerprint and the start event carries the token's: another
// value would make every stored recording refuse its scene.
TEST(Fnv1a, StoredFingerprintsKeepTheirValues)
{
    EXPECT_EQ(AttributionSdk::Fingerprint(""), "14650f");
    // These are the first six digits of the file fingerprint of the same byte, checked below.
    EXPECT_EQ(AttributionSdk::Fingerprint("a"), "44bd8a");
    fixture::TempDir tmp;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(tmp / "scene.json", std::ios::binary) << "a";
    const auto fingerprint = Replay::ContentFingerprint(tmp / "scene.json");
    ASSERT_TRUE(fingerprint) << fingerprint.ErrorText();
    EXPECT_EQ(*fingerprint, "44bd8ad473cd9906");
}

TEST(ReplayContentFingerprint, HashesTheWholeFileAcrossTheReadersChunks)
{
    fixture::TempDir tmp;
    for (size_t size : {size_t(0), size_t(64 * 1024), size_t(64 * 1024 + 3), size_t(200 * 1024)}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // Without the i / 977 term the pattern would repeat every 256 bytes and all 64 KiB
            // blocks would be equal, so a block read twice or out of order could go unnoticed.
            bytes[i] = char((i * 131 + i / 977) & 0xff);
        }
        const auto path = tmp / "scene.json";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const auto fingerprint = Replay::ContentFingerprint(path);
        ASSERT_TRUE(fingerprint) << fingerprint.ErrorText();
        // The expected value starts from kGameStart, not from the default start that the published
        // values use.
        EXPECT_EQ(*fingerprint, Hex(Fnv1a::Of(bytes.data(), bytes.size(), Fnv1a::kGameStart)));
    }
}

}  // namespace
}  // namespace bf
