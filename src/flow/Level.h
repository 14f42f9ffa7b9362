#pragma once
#include <cstdint>

#include "platform/core/Behaviour.h"

namespace bf {

// On each level's root object: the level's draw budget.
class Level final : public BehaviourOf<Level> {
public:
    static constexpr const char* kTypeName = "Level";
    // Bounds of the content: the first build of a run, the file's check, builds every level.
    static constexpr int32_t kMaxLevels = 2000;
    static constexpr int32_t kMaxDrawLength = 1000;

    int32_t drawLength = 30;  // world units of bridge path

    void Fields(FieldVisitor& v) override { v("drawLength", drawLength); }
};

}  // namespace bf
