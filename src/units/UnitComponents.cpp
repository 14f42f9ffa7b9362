/*
 * Registers the unit components and adds a content check that reports badly authored units,
 * ragdolls and levels as errors, each with the path of the culprit. The check goes through the
 * scene's objects twice: first to number the levels that controllers name, then to check the parts
 * of each unit and add each enemy to the tally of its level. The tallies are held against the
 * limits only after the second pass, when they are complete.
 */
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ContentCheck.h"
#include "platform/content/SceneContent.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavMeshAgent.h"
#include "units/Enemy.h"
#include "units/Player.h"
#include "units/Ragdoll.h"

namespace bf {
namespace {

// What a unit takes from its object and its template when it wakes, walks, is hit and dies: without
// them the first fight would be a crash.
template <class Unit>
void CheckUnitParts(const ContentCheck& check, const Unit& unit, const std::string& at)
{
    const Object& object = unit.GetObject();
    // An empty field name reports against the component's own path; otherwise the name is appended
    // to it, as in "/bodyMesh".
    auto fault = [&](const std::string& field, const std::string& message) {
        check.Error(field.empty() ? at : at + "/" + field, std::string(Unit::kTypeName) + ": " + message);
    };
    if (!unit.bodyMesh) {
        fault("bodyMesh", "must name the unit's body (its renderers colour the ragdoll)");
    }
    if (!unit.bloodExplosionFX) {
        fault("bloodExplosionFX", "must name the blood burst template");
    }
    if (!unit.bloodDippingFX) {
        fault("bloodDippingFX", "must name the blood drip template");
    }
    // The two searches match those in Player::Start: the agent is looked for on the object itself,
    // the animator on the object or below it.
    if (!object.GetComponent<NavMeshAgent>()) {
        fault("", "the unit's object needs a NavMeshAgent to walk the bridge");
    }
    if (!object.GetComponentInChildren<Animator>()) {
        fault("", "the unit needs an Animator, on its object or a child");
    }
    // The lower bound matters because Player::Hit subtracts first and then tests for exactly zero:
    // a soldier authored with 0 would go to -1 and not fall.
    if (unit.healthCount < 1 || unit.healthCount > Unit::kMaxHealthCount) {
        fault("healthCount", "expected a health from 1 to " + std::to_string(Unit::kMaxHealthCount) + ", found " +
                                 std::to_string(unit.healthCount));
    }
}

// The index of the level an object lies in, by its root object, or -1.
int LevelOf(const Object& object, const std::unordered_map<const Object*, size_t>& levels)
{
    // Only the topmost ancestor is looked up, so an enemy counts towards a level when that level
    // is itself a root object. An object without a parent is its own root.
    const Object* root = &object;
    while (const Object* up = root->transform.GetParent()) {
        root = up;
    }
    const auto it = levels.find(root);
    return it == levels.end() ? -1 : int(it->second);
}

void CheckUnitContent(const ContentCheck& check)
{
    std::vector<const Object*> levels;
    std::unordered_map<const Object*, size_t> levelIndex;
    for (const auto& owned : check.scene.Objects()) {
        if (const GameManager* m = owned->GetComponent<GameManager>(); m && !owned->IsTemplate()) {
            for (const auto& level : m->levels) {
                // emplace succeeds only for a level not met before, so one that is listed twice,
                // or by two controllers, keeps its first index. The index is the size before the
                // push, which keeps `levels` and `levelIndex` in step.
                if (const Object* l = level.Get(); l && levelIndex.emplace(l, levels.size()).second) {
                    levels.push_back(l);
                }
            }
        }
    }
    std::vector<std::pair<int32_t, int32_t>> perLevel(levels.size());  // enemies, coins
    // Templates are not left out here, unlike in the first pass, so a unit that exists only as a
    // template is checked as well.
    for (const auto& owned : check.scene.Objects()) {
        const Object& object = *owned;
        if (const Player* p = object.GetComponent<Player>()) {
            CheckUnitParts(check, *p, check.PathOf(*p));
        }
        if (const Ragdoll* r = object.GetComponent<Ragdoll>()) {
            if (!r->body) {
                check.Error(check.PathOf(*r) + "/body", "Ragdoll: must name the rigid body that takes the death impulse");
            }
            if (!r->bodyMesh) {
                check.Error(check.PathOf(*r) + "/bodyMesh", "Ragdoll: must name the body whose renderers take the unit's colour");
            }
        }
        const Enemy* e = object.GetComponent<Enemy>();
        if (!e) {
            continue;
        }
        const std::string at = check.PathOf(*e);
        CheckUnitParts(check, *e, at);
        if (!e->txtHealthCount) {
            check.Error(at + "/txtHealthCount", "Enemy: must name the enemy's health label (a Text)");
        }
        if (e->coinsToGenerate < 0 || e->coinsToGenerate > Enemy::kMaxCoinsToGenerate) {
            check.Error(at + "/coinsToGenerate", "Enemy: expected from 0 to " + std::to_string(Enemy::kMaxCoinsToGenerate) +
                                                     " coins, found " + std::to_string(e->coinsToGenerate));
        }
        if (const int level = LevelOf(object, levelIndex); level >= 0) {
            auto& [enemies, coins] = perLevel[size_t(level)];
            ++enemies;
            // A value out of range has been reported above; clamping keeps it from distorting the
            // sum. An authored -50 adds 0 and 5000 adds 100.
            coins += std::clamp(e->coinsToGenerate, 0, Enemy::kMaxCoinsToGenerate);
        }
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto [enemies, coins] = perLevel[i];
        // The two limits are independent: 100 enemies with 10 coins each make exactly 1000 and
        // pass both, while with 11 coins each only the coin limit is broken.
        if (enemies > Enemy::kMaxPerLevel) {
            check.Error(check.PathOf(levels[i]), "a level may hold at most " + std::to_string(Enemy::kMaxPerLevel) +
                                                     " enemies, found " + std::to_string(enemies));
        }
        if (coins > Enemy::kMaxCoinsPerLevel) {
            check.Error(check.PathOf(levels[i]), "a level's enemies may drop at most " +
                                                     std::to_string(Enemy::kMaxCoinsPerLevel) + " coins, found " +
                                                     std::to_string(coins));
        }
    }
}

}  // namespace

void RegisterUnitComponents()
{
    ComponentRegistry::Register<Player>();
    ComponentRegistry::Register<Enemy>();
    ComponentRegistry::Register<Ragdoll>();
    // The initialiser of a function's static runs once, so calling this function again does not
    // add the check a second time.
    static const bool checkAdded = [] {
        SceneContent::AddCheck(CheckUnitContent);
        return true;
    }();
    (void)checkAdded;
}

}  // namespace bf
