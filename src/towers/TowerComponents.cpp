/*
 * Ties the tower components to scene content: it registers their types, binds the ring tool to a
 * button action for each side, and adds checks that report authoring mistakes before play would
 * run into them. RegisterTowerComponents is the way in, and the helpers above it are handed over
 * as callbacks or used by those callbacks. The checks only read the scene and carry on after a
 * fault, so one pass can report several. The shooter helpers are templates, instantiated once for
 * Attacker and once for EnemyAttacker.
 */
#include <string>

#include "flow/GameComponents.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/SceneContent.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "towers/Attacker.h"
#include "towers/AttackerTower.h"
#include "towers/Bullet.h"
#include "towers/EnemyAttacker.h"
#include "towers/FireBall.h"
#include "towers/ShotTell.h"

namespace bf {

namespace {

// Runs the designers' ring tool on every live shooter of one side.
template <class Shooter>
void DrawCirclesOf(Scene& scene)
{
    // DrawCircle creates objects: walk a copy of the shooters found before the first ring is built.
    std::vector<Ref<Shooter>> shooters;
    for (const auto& object : scene.Objects()) {
        // Templates and inactive shooters get no ring.
        if (!object->IsTemplate() && object->ActiveInHierarchy()) {
            if (auto* shooter = object->template GetComponent<Shooter>()) {
                shooters.push_back(shooter);
            }
        }
    }
    for (const Ref<Shooter>& shooter : shooters) {
        // Resolved again at its turn, so a shooter that has gone since the walk is skipped.
        if (Shooter* s = shooter.Get()) {
            s->DrawCircle();
        }
    }
}

// Both the registration and the content check build the name here, so the action a button runs and
// the one the check looks for cannot differ.
template <class Shooter>
std::string DrawCircleAction()
{
    return std::string(Shooter::kTypeName) + ".DrawCircle";
}

bool AnyButtonRuns(const Scene& scene, const std::string& action)
{
    // Takes in templates and inactive objects too, as a button hidden now may be shown later. The
    // action name has to match exactly.
    for (const auto& object : scene.Objects()) {
        if (auto* button = object->GetComponent<Button>(); button && button->onClick == action) {
            return true;
        }
    }
    return false;
}

// What a shooter dereferences when it wakes, turns and fires, and what its ring tool needs when a
// control in the scene can run it.
template <class Shooter>
void CheckShooters(const ContentCheck& check)
{
    // Asked once for the whole scene, since the answer is the same for each shooter of this side.
    // Without such a button, a missing ballPrefab is no fault.
    const bool ringToolBound = AnyButtonRuns(check.scene, DrawCircleAction<Shooter>());
    for (const auto& object : check.scene.Objects()) {
        const Shooter* s = object->template GetComponent<Shooter>();
        if (!s) {
            continue;
        }
        const std::string at = check.PathOf(object.get());
        auto fault = [&](const std::string& message) {
            check.Error(at, std::string(Shooter::kTypeName) + ": " + message);
        };
        // ShooterCore::Start scales and lowers the ring without testing for it.
        if (!s->rangeCircle) {
            fault("rangeCircle must name the shooter's range ring");
        }
        // Start tolerates a missing animator, but firing, losing a target and the end of the game
        // all use it untested.
        if (!s->animator) {
            fault("animator must name the shooter model's Animator");
        }
        if (ringToolBound && !s->ballPrefab) {
            fault("ballPrefab must name a marker template, as a control runs " + DrawCircleAction<Shooter>());
        }
        if (s->type != AttackerType::Archer && s->type != AttackerType::Wizard) {
            continue;  // turns to its targets but never fires
        }
        if (!s->arrowSpawnPos) {
            fault("arrowSpawnPos must name the marker where projectiles leave the shooter");
        }
        // The missing template is ruled out first because the later branches dereference it; the
        // chain reports at most one bullet fault per shooter. A throw uses the ball's FireBall and
        // RigidBody directly, while the collider is what lets it touch anything. Whether that
        // collider is a trigger is left to CheckProjectiles.
        const Object* projectile = s->bullet.Get();
        if (!projectile) {
            fault("bullet must name the projectile template");
        } else if (s->type == AttackerType::Wizard &&
                   (!projectile->GetComponent<FireBall>() || !projectile->GetComponent<RigidBody>() ||
                    !projectile->GetComponent<Collider>())) {
            fault("a Wizard's bullet template \"" + projectile->name +
                  "\" needs a FireBall, a RigidBody and a collider");
        } else if (s->type == AttackerType::Archer && !projectile->GetComponent<Bullet>()) {
            fault("an Archer's bullet template \"" + projectile->name + "\" needs a Bullet");
        }
    }
}

// One trigger among several colliders is enough; the others may be solid.
bool HasTriggerCollider(const Object& object)
{
    for (const Collider* c : object.GetComponents<Collider>()) {
        if (c->isTrigger) {
            return true;
        }
    }
    return false;
}

// Projectiles only ever learn of what they touch through trigger contacts.
void CheckProjectiles(const ContentCheck& check)
{
    for (const auto& object : check.scene.Objects()) {
        const std::string at = check.PathOf(object.get());
        // Tested apart from the fireball rules below, so an object carrying both components is
        // held to both.
        if (object->GetComponent<Bullet>() && !HasTriggerCollider(*object)) {
            check.Error(at, "Bullet: the projectile needs a collider with isTrigger set");
        }
        const FireBall* f = object->GetComponent<FireBall>();
        if (!f) {
            continue;
        }
        if (!HasTriggerCollider(*object)) {
            check.Error(at, "FireBall: the fireball needs a collider with isTrigger set");
        }
        // Written as a negated range test so that NaN, which fails each comparison, is reported
        // too. A value of 0 is refused and exactly 60 is accepted.
        if (!(f->lifeTime > 0.0f && f->lifeTime <= FireBall::kMaxLifeSeconds)) {
            // The cast makes the message read 60 rather than 60.000000.
            check.Error(at, "FireBall: lifeTime must be above 0 and at most " +
                                              std::to_string(int(FireBall::kMaxLifeSeconds)) + " seconds");
        }
        // The size test has to come first, as it keeps the two index reads in bounds. Entries
        // after the second are not looked at.
        if (f->movingBallFX.size() < 2 || !f->movingBallFX[0] || !f->movingBallFX[1]) {
            check.Error(at, "FireBall: movingBallFX needs two flight effects, the player side's and the enemy side's");
        }
        if (!f->explosionVFXPlayer || !f->rangeVFXPlayer || !f->explosionVFXEnemy || !f->rangeVFXEnemy) {
            check.Error(at, "FireBall: explosionVFXPlayer, rangeVFXPlayer, explosionVFXEnemy and rangeVFXEnemy must "
                            "name effect templates");
        }
    }
}

// A tell reads the shooter on its own object and shows a part of its own.
void CheckShotTells(const ContentCheck& check)
{
    for (const auto& object : check.scene.Objects()) {
        const ShotTell* t = object->GetComponent<ShotTell>();
        if (!t) {
            continue;
        }
        const std::string at = check.PathOf(*t);
        // Asks for the base class, as ShotTell::Update does, so a shooter of either side will do.
        if (!object->GetComponent<ShooterCore>()) {
            check.Error(at, "ShotTell: its object needs the Attacker or EnemyAttacker whose shots it tells");
        }
        if (!t->tell) {
            check.Error(at + "/tell", "ShotTell: tell must name the glow it shows");
        } else if (t->tell.Get() == object.get()) {
            check.Error(at + "/tell", "ShotTell: the tell must be a part of the shooter, not the shooter itself");
        }
        // The share shown is 1 - left / leadSeconds, so the lead must be positive for a tell to
        // appear. The message spells out the 5, so a change to kMaxLeadSeconds has to be repeated
        // there.
        if (!(t->leadSeconds > 0.0f && t->leadSeconds <= ShotTell::kMaxLeadSeconds)) {
            check.Error(at + "/leadSeconds", "ShotTell: leadSeconds must be above 0 and at most 5");
        }
        // The tell grows from this share of its authored size to the full size: at 0.3 it stands
        // at 0.3 + 0.7 * 0.5 = 0.65 halfway through the lead. Both 0 and 1 are allowed, and 1
        // means it does not grow.
        if (!(t->startScale >= 0.0f && t->startScale <= 1.0f)) {
            check.Error(at + "/startScale", "ShotTell: startScale must be from 0 to 1");
        }
    }
}

}  // namespace

void RegisterTowerComponents()
{
    ComponentRegistry::Register<Attacker>();
    ComponentRegistry::Register<EnemyAttacker>();
    ComponentRegistry::Register<AttackerTower>();
    ComponentRegistry::Register<Bullet>();
    ComponentRegistry::Register<FireBall>();
    ComponentRegistry::Register<ShotTell>();

    // Each side has its own action, so a button redraws the rings of one side only; a control for
    // both would need both actions.
    Button::RegisterAction(DrawCircleAction<Attacker>(), DrawCirclesOf<Attacker>);
    Button::RegisterAction(DrawCircleAction<EnemyAttacker>(), DrawCirclesOf<EnemyAttacker>);

    // Registering is repeated by every session start; the checks must be added only once.
    static const bool checksAdded = [] {
        // The shooter check is added per class because each instantiation looks up its own
        // component type and names it in its messages.
        SceneContent::AddCheck(CheckShooters<Attacker>);
        SceneContent::AddCheck(CheckShooters<EnemyAttacker>);
        SceneContent::AddCheck(CheckProjectiles);
        SceneContent::AddCheck(CheckShotTells);
        return true;
    }();
    (void)checksAdded;
}

}  // namespace bf
