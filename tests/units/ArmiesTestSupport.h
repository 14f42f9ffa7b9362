#pragma once
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "support/Fixtures.h"
#include "support/SceneTestContext.h"
#include "units/Enemy.h"
#include "units/Player.h"
#include "units/Ragdoll.h"

namespace bf::armiestest {

// Level1 of this fixture: the player island at z -12, the enemy island at z +12 (both radius 6, tops
// at y 1), a draw area between them level with the tops, two enemies at (-1, 1, 10) and (1, 1, 10).
// Each bridge point carries a walkable deck tile, so the armies can cross only on a drawn bridge.
inline constexpr const char* kArmies = "units/armies.json";

inline nlohmann::json LoadArmies() { return fixture::Read(kArmies); }
using fixture::Named;

inline nlohmann::json& Level1(nlohmann::json& doc) { return Named(doc["levels"], "Level1"); }
inline nlohmann::json& EnemyList(nlohmann::json& doc) { return Named(Level1(doc)["objects"], "Enemies")["objects"]; }
using fixture::Template;

// The component entry of `type` on an entry, added when it is missing.
inline nlohmann::json& EnsureComponent(nlohmann::json& entry, const std::string& type)
{
    auto& list = entry["components"];
    for (auto& c : list) {
        if (c.value("type", "") == type) {
            return c;
        }
    }
    list.push_back({{"type", type}});
    return list.back();
}

// Replaces the level's enemies: one instance of the enemy template per position, with its health.
struct EnemySpec {
    glm::vec3 position;
    int32_t healthCount = 1;
};
inline void SetEnemies(nlohmann::json& doc, const std::vector<EnemySpec>& specs)
{
    auto& list = EnemyList(doc);
    list = nlohmann::json::array();
    for (size_t i = 0; i < specs.size(); ++i) {
        const EnemySpec& s = specs[i];
        list.push_back({{"name", "Enemy" + std::to_string(i)},
                        {"prefab", "Enemy"},
                        {"position", {s.position.x, s.position.y, s.position.z}},
                        {"components", {{{"type", "Enemy"}, {"healthCount", s.healthCount}}}}});
    }
}

inline void SetSoldierHealth(nlohmann::json& doc, int32_t health)
{
    EnsureComponent(Template(doc, "Soldier"), "Player")["healthCount"] = health;
}

inline Enemy& EnemyNamed(SceneTestContext& ctx, const std::string& name)
{
    Object* o = ctx.GetScene().FindByPath("/Level1/Enemies/" + name);
    if (!o || !o->GetComponent<Enemy>()) {
        throw std::runtime_error("no enemy " + name);
    }
    return *o->GetComponent<Enemy>();
}

inline std::vector<Player*> Soldiers(SceneTestContext& ctx)
{
    std::vector<Player*> out;
    for (const auto& ref : ctx.GetScene().FindAllWithTag("Player")) {
        if (auto* p = ref->GetComponent<Player>()) {
            out.push_back(p);
        }
    }
    return out;
}

inline size_t CountNamed(Scene& scene, const std::string& name)
{
    size_t n = 0;
    for (const auto& o : scene.Objects()) {
        if (o->name == name && !o->IsTemplate()) {
            ++n;
        }
    }
    return n;
}

// Past the switch to the gameplay camera, which would take the draw camera away from a drag begun
// earlier; the soldiers stand on their island by then.
inline void WaitForGameplayCamera(SceneTestContext& ctx)
{
    ctx.Simulate(ctx.Manager().gamplayCameraSwitchTime + 0.1f - float(ctx.Time()));
}

// A finger from deep in the player island straight across to deep in the enemy island, in steps of
// about 20 pixels, slow enough for the spacing delay to let a point through at almost every step:
// well over the 10 points a finished bridge needs, well inside the level's budget of 30.
inline void DrawBridgeAcross(SceneTestContext& ctx)
{
    std::vector<glm::vec3> path;
    for (float z = -13.0f; z <= 13.01f; z += 1.5f) {
        path.push_back({0.0f, 1.0f, z});
    }
    ctx.DrawStroke(path, 13);
}

// Past the soldiers' first frame (they are spawned at 0.4 s and start in the frame after).
inline void WaitForSoldiers(SceneTestContext& ctx) { ctx.Simulate(0.5f - float(ctx.Time())); }

// The level's enemies entered in the controller's list as if the march had sent them off, so that a
// unit's death does not find the list empty and win the level.
inline void EnlistEnemies(SceneTestContext& ctx)
{
    for (const auto& ref : ctx.GetScene().FindAllWithTag("Enemy")) {
        ctx.Manager().enemies.push_back(ref);
    }
}

// An arrow as a shooter leaves it in the unit it hit: a plain object pointing along its flight.
inline Object& MakeArrow(Scene& scene, glm::vec3 position, glm::vec3 forward)
{
    Object* arrow = scene.CreateObject("Arrow");
    arrow->transform.SetPosition(position);
    arrow->transform.SetRotation(LookRotation(forward));
    return *arrow;
}

inline std::vector<Ragdoll*> Ragdolls(Scene& scene)
{
    std::vector<Ragdoll*> out;
    for (const auto& o : scene.Objects()) {
        if (auto* r = o->GetComponent<Ragdoll>(); r && !o->IsTemplate() && !o->IsDestroyed()) {
            out.push_back(r);
        }
    }
    return out;
}

inline bool IsChildOf(const Object& child, const Object& parent) { return child.transform.GetParent() == &parent; }

inline bool Lost(const GameManager& m) { return m.isGameOver && DataManager::isLevelRestarting; }
inline bool Won(const GameManager& m) { return m.isGameOver && !DataManager::isLevelRestarting; }

}  // namespace bf::armiestest
