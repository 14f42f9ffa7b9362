#pragma once

namespace bf {

// What an enemy can kill besides soldiers: a player-side shooter (towers/), reached through this so
// that the units do not depend on the towers that shoot at them.
class Killable {
public:
    virtual void Death() = 0;

protected:
    ~Killable() = default;
};

}  // namespace bf
