#pragma once
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace bf {

class Collider;

// A component with the game's hooks. The engine calls Awake when the object first becomes active (for
// a clone, inside the clone call), Start before the first Update, Update every frame while active and
// enabled, OnTriggerEnter once when a trigger contact begins, and OnApplicationPause on pause/resume.
class Behaviour : public Component {
public:
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnApplicationPause(bool paused) {}

    // Takes over a routine whose first step has already run; it ends with this behaviour's object.
    void StartRoutine(Routine routine);

    bool HasStarted() const { return started; }

private:
    friend class Scene;
    bool awoken = false;
    bool started = false;
    bool startQueued = false;
};

template <class Derived>
using BehaviourOf = ComponentOf<Derived, Behaviour>;

}  // namespace bf
