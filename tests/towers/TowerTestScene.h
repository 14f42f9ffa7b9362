#pragma once
#include <stdexcept>
#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "support/SceneTestContext.h"

namespace bf::test {

// Frames of 1/64 s sum exactly, so "0.5 s counted in whole frames" is exactly 32 frames here.
inline constexpr float kTowerFrameSeconds = 1.0f / 64.0f;
inline constexpr int kFramesPerHalfSecond = 32;
// Far from the level's islands, bridge area and navigation mesh: nothing there but what a test puts.
inline const glm::vec3 kTestGround{500.0f, 0.0f, 500.0f};

inline SceneTestContext::Options TowerOptions()
{
    SceneTestContext::Options o;
    o.dt = kTowerFrameSeconds;
    return o;
}

// The towers fixture, past the level's start-up (islands found, soldiers placed), with helpers to put
// clones of its templates on the test ground.
class TowerScene {
public:
    TowerScene() : ctx("towers/towers.json", TowerOptions()) { ctx.Simulate(0.5f); }

    SceneTestContext ctx;

    Scene& GetScene() { return ctx.GetScene(); }
    GameManager& Manager() { return ctx.Manager(); }

    Object& Spawn(const std::string& templateName, glm::vec3 position,
                  glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
    {
        Object* original = GetScene().FindByPath("/" + templateName);
        if (!original || !original->IsTemplate()) {
            throw std::runtime_error("the towers fixture has no template " + templateName);
        }
        Object* copy = GetScene().Instantiate(*original);
        copy->transform.SetPosition(position);
        copy->transform.SetRotation(rotation);
        return *copy;
    }

    template <class T>
    static T& ComponentOn(Object& object)
    {
        T* t = object.GetComponent<T>();
        if (!t) {
            throw std::runtime_error(object.name + " has no " + T::kTypeName);
        }
        return *t;
    }

    // Live clones of a template, by the name clones keep.
    int CountLive(const std::string& name)
    {
        int n = 0;
        for (const auto& o : GetScene().Objects()) {
            if (!o->IsTemplate() && !o->IsDestroyed() && o->name == name) {
                ++n;
            }
        }
        return n;
    }

    void Step(int frames = 1) { ctx.Step(frames); }
};

}  // namespace bf::test
