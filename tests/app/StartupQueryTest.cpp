/*
 * Checks that a page's query string starts the game just as command-line flags do. ArgsFromQuery()
 * turns the query into an argument list, and ParseCommandLine() then reads that list as it would a
 * real command line. The work is split between them: unknown names and broken escapes fail in the
 * first step, bad values in the second. The tests therefore compare both routes for the same
 * flags, then check each kind of refusal.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/App.h"
#include "app/StartupQuery.h"

namespace bf {
namespace {

struct Parsed {
    // Empty when the game should go on to start; otherwise the exit code to leave with.
    std::optional<int> exit;
    std::string fault;
    AppOptions options;
};

// Gathers all that ParseCommandLine() reports in one value, so two runs can be compared field by
// field. What it prints to out is not kept.
Parsed Parse(const std::vector<std::string>& args)
{
    Parsed p;
    std::ostringstream out;
    std::ostringstream err;
    p.exit = ParseCommandLine(args, p.options, out, err);
    p.fault = err.str();
    return p;
}

// A query means what the command line of the same flags means, and is refused in the same words.
TEST(StartupQuery, TakesTheFlagsOfTheSameNamesWithTheirMeanings)
{
    // An empty value equals a bare flag, and stray "&" signs are skipped. A repeated name is
    // passed on twice, in order, and the long seed is 2^64 - 1, the largest 64-bit value. Bad
    // values such as "abc" must still get through ArgsFromQuery(), so that the parser words the
    // refusal.
    const struct {
        const char* query;
        std::vector<std::string> commandLine;
    } cases[] = {
        {"", {}},
        {"?level=3&seed=1&autoplay&levels=2", {"--level", "3", "--seed", "1", "--autoplay", "--levels", "2"}},
        {"?autoplay=&level=0&", {"--autoplay", "--level", "0"}},
        {"?&seed=18446744073709551615", {"--seed", "18446744073709551615"}},
        {"?bench-render", {"--bench-render"}},
        {"?level=%33", {"--level", "3"}},  // %-escaped, as a browser may send it
        {"?level=abc", {"--level", "abc"}},
        {"?level=-1", {"--level", "-1"}},  // refused later, with the content at hand, as on the command line
        {"?levels=0", {"--levels", "0"}},
        {"?levels=2&levels=3", {"--levels", "2", "--levels", "3"}},
        {"?seed=+1", {"--seed", " 1"}},   // "+" is a space in a query
        {"?level", {"--level"}},
    };
    for (const auto& c : cases) {
        const Result<std::vector<std::string>> args = ArgsFromQuery(c.query);
        ASSERT_TRUE(args) << c.query << ": " << args.ErrorText();
        // The program's name goes in front by hand here, while the query's list goes to Parse() as
        // it comes, so ArgsFromQuery() has to supply that first entry itself.
        std::vector<std::string> commandLine{"bridgefront"};
        commandLine.insert(commandLine.end(), c.commandLine.begin(), c.commandLine.end());
        const Parsed fromQuery = Parse(*args);
        const Parsed fromCommandLine = Parse(commandLine);
        EXPECT_EQ(fromQuery.exit, fromCommandLine.exit) << c.query;
        EXPECT_EQ(fromQuery.fault, fromCommandLine.fault) << c.query;
        EXPECT_EQ(fromQuery.options.level, fromCommandLine.options.level) << c.query;
        EXPECT_EQ(fromQuery.options.seed, fromCommandLine.options.seed) << c.query;
        EXPECT_EQ(fromQuery.options.autoplay, fromCommandLine.options.autoplay) << c.query;
        EXPECT_EQ(fromQuery.options.levels, fromCommandLine.options.levels) << c.query;
        EXPECT_EQ(fromQuery.options.benchRender, fromCommandLine.options.benchRender) << c.query;
    }
}

TEST(StartupQuery, GoodValuesStartTheGameAndBadOnesAreRefused)
{
    const Parsed good = Parse(*ArgsFromQuery("?level=3&seed=1&autoplay&levels=2"));
    EXPECT_FALSE(good.exit);
    EXPECT_EQ(good.options.level, 3);
    EXPECT_EQ(good.options.seed, 1u);
    EXPECT_TRUE(good.options.autoplay);
    EXPECT_EQ(good.options.levels, 2);
    // Not a number, out of range, not whole and missing: each must end with a nonzero exit code
    // and a message.
    for (const char* bad : {"?level=abc", "?levels=0", "?level=1.5", "?level"}) {
        const Parsed p = Parse(*ArgsFromQuery(bad));
        EXPECT_TRUE(p.exit && *p.exit != 0) << bad;
        EXPECT_NE(p.fault, "") << bad;
    }
}

// What a page does not take is refused before anything runs, naming what it does take.
TEST(StartupQuery, RefusesNamesThePageDoesNotTakeAndBrokenEscapes)
{
    // Names are taken without their dashes, so "--level" is unknown. "%4" is cut short, and "%zz"
    // and "%el" are not two hex digits. The last case shows that escapes are checked in names too,
    // and before the name is looked up.
    const struct {
        const char* query;
        const char* fault;
    } cases[] = {
        {"?data-dir=/tmp", "start-up parameters: the page takes no \"data-dir\" (it takes level, seed, autoplay, levels, bench-render)"},
        {"?level=1&replay=x", "start-up parameters: the page takes no \"replay\" (it takes level, seed, autoplay, levels, bench-render)"},
        {"?--level=1", "start-up parameters: the page takes no \"--level\" (it takes level, seed, autoplay, levels, bench-render)"},
        {"?level=%4", "start-up parameters: \"level=%4\" has a broken %-escape"},
        {"?level=%zz", "start-up parameters: \"level=%zz\" has a broken %-escape"},
        {"?lev%el=1", "start-up parameters: \"lev%el=1\" has a broken %-escape"},
    };
    for (const auto& c : cases) {
        const Result<std::vector<std::string>> args = ArgsFromQuery(c.query);
        ASSERT_FALSE(args) << c.query;
        // The error text ends with a line break, added here to keep it out of the table.
        EXPECT_EQ(args.ErrorText(), std::string(c.fault) + "\n") << c.query;
    }
}

}  // namespace
}  // namespace bf
