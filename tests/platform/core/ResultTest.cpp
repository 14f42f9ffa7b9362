/*
 * Checks the type that carries either a value or a list of errors, and the text those errors turn
 * into. Open gives the tests one result of each kind, with a move-only value so that any hidden
 * copy fails to compile.
 */
#include "platform/core/Result.h"

#include <memory>

#include <gtest/gtest.h>

namespace bf {
namespace {

TEST(Result, AnErrorIsShownAsFilePathMessageLeavingOutEmptyParts)
{
    struct Case {
        Error error;
        const char* shown;
    };
    for (const Case& c : {Case{{"content/scene.json", "/levels/3", "expected an integer"},
                               "content/scene.json: /levels/3: expected an integer"},
                          Case{{"run.replay", "line 12", "not a line of JSON"}, "run.replay: line 12: not a line of JSON"},
                          Case{{"scene.json", "", "cannot be read"}, "scene.json: cannot be read"},
                          Case{{"", "radius", "expected a number"}, "radius: expected a number"},
                          Case{{"", "", "unknown shape \"x\""}, "unknown shape \"x\""}}) {
        EXPECT_EQ(c.error.ToString(), c.shown);
    }
    // A list ends each error with a newline, while a single error's text has none.
    EXPECT_EQ(ToString(Errors{{"a", "", "one"}, {"b", "/x", "two"}}), "a: one\nb: /x: two\n");
}

Result<std::unique_ptr<int>> Open(bool works)
{
    if (!works) {
        // Either return converts to the Result: a list of errors makes a failure, a plain value a
        // success.
        return Errors{{"f", "", "first"}, {"f", "", "second"}};
    }
    return std::make_unique<int>(7);
}

TEST(Result, HoldsTheValueOrEveryError)
{
    auto opened = Open(true);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened.GetErrors().empty());
    // The first star reaches the unique_ptr, the second the int.
    EXPECT_EQ(**opened, 7);
    // Value() on an rvalue moves the pointer out, so the value in `opened` must not be used
    // afterwards.
    std::unique_ptr<int> taken = std::move(opened).Value();
    EXPECT_EQ(*taken, 7) << "a move-only value can be taken out";

    const auto failed = Open(false);
    ASSERT_FALSE(failed);
    ASSERT_EQ(failed.GetErrors().size(), 2u);
    EXPECT_EQ(failed.ErrorText(), "f: first\nf: second\n");

    // The errors of a temporary result outlive it.
    size_t seen = 0;
    // The loop prolongs the life of what GetErrors() returns, not, before C++23, of the Result it
    // is called on. A reference into the temporary would dangle here.
    for (const Error& e : Open(false).GetErrors()) {
        seen += e.message.size();
    }
    // "first" has 5 characters and "second" 6.
    EXPECT_EQ(seen, 11u);
}

TEST(Result, VoidSucceedsOrFails)
{
    const Result<void> ok;
    EXPECT_TRUE(ok);
    EXPECT_EQ(ok.ErrorText(), "");
    const Result<void> failed = Error{"", "--level 9", "not a level"};
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.ErrorText(), "--level 9: not a level\n");
}

}  // namespace
}  // namespace bf
