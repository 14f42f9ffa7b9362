#pragma once
#include <cstdint>

namespace bf {

// Where the level flow reports a level's progress, each call with the level counter and the attempt as
// they stand at that moment: the analytics reporter's shared instance (analytics/). The reporter tells
// the flow how to find that instance, so that the flow does not depend on the analytics.
class LevelReporter {
public:
    virtual void LevelStart(int32_t level, int32_t attempt) = 0;
    virtual void LevelComplete(int32_t level, int32_t attempt) = 0;
    virtual void LevelFail(int32_t level, int32_t attempt) = 0;
    virtual void LevelRetry(int32_t level, int32_t attempt) = 0;

    using Finder = LevelReporter* (*)();
    static void SetFinder(Finder finder);
    // None until a finder is set and finds its instance.
    static LevelReporter* Find();

protected:
    ~LevelReporter() = default;
};

}  // namespace bf
