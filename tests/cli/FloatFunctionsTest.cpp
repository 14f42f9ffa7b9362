#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

// On the desktop, Bullet and Recast are Debian's shared libraries, built against glibc's float
// functions. The game's own (platform/core/FloatFunctions.cpp) must answer their calls too, or the
// physics would round otherwise than in the browser build. The dynamic linker says where each call is
// bound; with LD_BIND_NOW it binds them all at start.
TEST(FloatFunctionsInSharedLibraries, BulletAndRecastCallTheProgramsOwn)
{
    const std::string command = std::string("LD_DEBUG=bindings LD_BIND_NOW=1 ") + BF_BINARY + " --validate-content " +
                                BF_CONTENT_DIR + "/scene.json 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    const std::regex binding(R"(binding file (\S+) \[\d+\] to (\S+) \[\d+\]: normal symbol `(\w+)')");
    const std::set<std::string> functions{"sinf", "cosf", "tanf", "asinf", "acosf", "atan2f", "sincosf"};
    std::map<std::string, std::string> boundTo;  // "library: function" -> the file it is bound to
    std::array<char, 4096> line{};
    while (fgets(line.data(), int(line.size()), pipe)) {
        std::cmatch m;
        if (!std::regex_search(line.data(), m, binding) || !functions.count(m[3].str())) {
            continue;
        }
        const std::string library = std::filesystem::path(m[1].str()).filename().string();
        if (library.rfind("libBullet", 0) == 0 || library.rfind("libLinearMath", 0) == 0 ||
            library.rfind("libRecast", 0) == 0 || library.rfind("libDetour", 0) == 0) {
            boundTo[library + ": " + m[3].str()] = std::filesystem::path(m[2].str()).filename().string();
        }
    }
    ASSERT_EQ(pclose(pipe), 0);

    bool bullet = false;
    bool recast = false;
    for (const auto& [call, target] : boundTo) {
        EXPECT_EQ(target, std::filesystem::path(BF_BINARY).filename().string()) << call;
        bullet = bullet || call.rfind("libBullet", 0) == 0;
        recast = recast || call.rfind("libRecast", 0) == 0 || call.rfind("libDetour", 0) == 0;
    }
    EXPECT_TRUE(bullet && recast) << "Debian's Bullet and Recast call these functions; none of their calls was seen";
}

}  // namespace
