/*
 * Makes the flow's components and button actions known by name, and adds the rules that scene
 * content is checked against. RegisterFlowComponents is the way in: it registers the component
 * types, binds action names to controller and menu methods, and hands over the Check functions
 * once. Those functions read the scene and report each problem with the path of the object or
 * field concerned, so one run can list many errors. CheckController leads on to CheckLevel for
 * every level the controller lists. A bound action looks its target up at the moment of the press.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "flow/Coin.h"
#include "flow/FramingCamera.h"
#include "flow/FramingOverride.h"
#include "flow/GameComponents.h"
#include "flow/GameFeedback.h"
#include "flow/GameManager.h"
#include "flow/Level.h"
#include "flow/PauseMenu.h"
#include "flow/PlayerIsland.h"
#include "flow/PlayerSettings.h"
#include "flow/SettingRow.h"
#include "flow/lookAtCam.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/SceneContent.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"

namespace bf {
namespace {


// Active within its level: the level root itself may be authored inactive, since the game activates it.
bool ActiveUnder(const Object& object, const Object& root)
{
    // Climbs from the object towards the root and meets the root before its own active flag is
    // read. An inactive object or parent on the way ends the climb with false, and so does running
    // out of parents, when the object does not stand under this root at all.
    for (const Object* o = &object; o; o = o->transform.GetParent()) {
        if (o == &root) {
            return true;
        }
        if (!o->ActiveSelf()) {
            return false;
        }
    }
    return false;
}

// Gathers matches depth first, starting with the root itself, which counts when it carries the
// tag. Children of inactive objects are still visited, but ActiveUnder turns their matches away.
void CollectTagged(const Object& object, const Object& root, const std::string& tag, std::vector<const Object*>& out)
{
    if (object.tag == tag && ActiveUnder(object, root)) {
        out.push_back(&object);
    }
    for (const auto& child : object.transform.Children()) {
        if (const Object* c = child.Get()) {
            CollectTagged(*c, root, tag, out);
        }
    }
}

void CheckLevel(const ContentCheck& check, const Object& root)
{
    const std::string rootPath = check.PathOf(&root);
    const Level* level = root.GetComponent<Level>();
    // The chain reports at most one length problem, and the length is read only when the Level
    // component is there.
    if (!level) {
        check.Error(rootPath, "a level root needs a Level component");
    } else if (level->drawLength <= 0) {
        check.Error(check.PathOf(*level) + "/drawLength",
                    "a level's drawLength must be positive, found " + std::to_string(level->drawLength));
    } else if (level->drawLength > Level::kMaxDrawLength) {
        check.Error(check.PathOf(*level) + "/drawLength", "a level's drawLength may be at most " +
                                                              std::to_string(Level::kMaxDrawLength) + ", found " +
                                                              std::to_string(level->drawLength));
    }

    std::vector<const Object*> players;
    CollectTagged(root, root, PlayerIsland::kTag, players);
    // The count comes first because the later branches read players.front(), which needs a
    // non-empty list. Two active islands give one error with the number 2, and neither is looked
    // at further.
    if (players.size() != 1) {
        check.Error(rootPath, "a level needs exactly one active object tagged \"PlayerIsland\", found " +
                                  std::to_string(players.size()));
    } else if (const PlayerIsland* island = players.front()->GetComponent<PlayerIsland>(); !island) {
        check.Error(check.PathOf(players.front()), "the object tagged \"PlayerIsland\" needs a PlayerIsland component");
    } else if (island->soldierSpawnPos.empty()) {
        check.Error(check.PathOf(*island) + "/soldierSpawnPos", "needs at least one spawn position");
    } else {
        for (size_t i = 0; i < island->soldierSpawnPos.size(); ++i) {
            // Each empty entry is reported under its own index: with the second of three unset,
            // the path ends in /soldierSpawnPos/1.
            if (!island->soldierSpawnPos[i]) {
                check.Error(check.PathOf(*island) + "/soldierSpawnPos/" + std::to_string(i),
                            "a spawn position must name an object");
            }
        }
    }

    std::vector<const Object*> enemies;
    CollectTagged(root, root, "EnemyIsland", enemies);
    if (enemies.size() != 1) {
        check.Error(rootPath, "a level needs exactly one active object tagged \"EnemyIsland\", found " +
                                  std::to_string(enemies.size()));
    }
}

// Finds the controller and checks what its fields name. Problems in the fields are collected
// rather than ending the check; only a missing controller ends it early, since there are then no
// fields to read.
void CheckController(const ContentCheck& check)
{
    std::vector<const Object*> tagged;
    std::vector<const GameManager*> controllers;
    // Two lists are kept, active objects with the tag and every GameManager wherever it stands,
    // since an object may have one without the other.
    for (const auto& o : check.scene.Objects()) {
        if (o->tag == GameManager::kTag && o->ActiveInHierarchy()) {
            tagged.push_back(o.get());
        }
        if (const GameManager* m = o->GetComponent<GameManager>()) {
            controllers.push_back(m);
        }
    }
    // A second controller anywhere, even on a template cloned later, would run the level start again
    // with none of its fields set.
    for (const GameManager* m : controllers) {
        if (m->GetObject().tag != GameManager::kTag || m->GetObject().IsTemplate() || !m->GetObject().ActiveInHierarchy()) {
            check.Error(check.PathOf(*m), "a GameManager belongs only on the one active object tagged \"GameManager\"");
        }
    }
    // Without this return, tagged.front() below would read from an empty list.
    if (tagged.empty()) {
        check.Error("/objects", "the scene needs one active object tagged \"GameManager\" carrying a GameManager");
        return;
    }
    // Starts at 1: the first tagged object is taken as the controller and checked further on,
    // while the extras are only reported.
    for (size_t i = 1; i < tagged.size(); ++i) {
        check.Error(check.PathOf(tagged[i]), "a second active object tagged \"GameManager\"; there must be exactly one");
    }
    GameManager* manager = tagged.front()->GetComponent<GameManager>();
    if (!manager) {
        check.Error(check.PathOf(tagged.front()), "the object tagged \"GameManager\" needs a GameManager component");
        return;
    }
    const GameManager& m = *manager;
    const std::string base = check.PathOf(m);
    auto field = [&](const char* name) { return base + "/" + name; };

    // Holds pointers to the fields themselves, not copies, so that the loop can tell levelFailCam
    // by its address.
    const std::pair<const char*, const Ref<Object>*> cameras[] = {
        {"startCam", &m.startCam},   {"gameplayCam", &m.gameplayCam}, {"drawCam", &m.drawCam},
        {"battleCam", &m.battleCam}, {"levelWinCam", &m.levelWinCam}, {"levelFailCam", &m.levelFailCam}};
    for (const auto& [name, ref] : cameras) {
        const Object* camera = ref->Get();
        if (!camera) {
            // An unset levelFailCam passes, but one that is set must still have a Camera, as the
            // next branch tests for all six.
            if (ref != &m.levelFailCam) {  // the fail panel shows without a camera change
                check.Error(field(name), "the controller's camera objects must be set");
            }
        } else if (!camera->GetComponent<Camera>()) {
            check.Error(field(name), "the object at \"" + check.PathOf(camera) + "\" has no Camera component");
        }
    }

    const std::pair<const char*, const Ref<Object>*> templates[] = {
        {"ragdoll", &m.ragdoll},       {"soldierPrefab", &m.soldierPrefab}, {"meshPrefab", &m.meshPrefab},
        {"pointPrefab", &m.pointPrefab}, {"coinPrefab", &m.coinPrefab},     {"coinUIPrefab", &m.coinUIPrefab}};
    for (const auto& [name, ref] : templates) {
        if (!*ref) {
            check.Error(field(name), "must name a template");
        }
    }

    // What the level flow, the coins, the upgrade offer, the tutorial and the popup use without asking.
    const std::pair<const char*, bool> hud[] = {
        {"txtLevel", bool(m.txtLevel)},
        {"txtCoinInHand", bool(m.txtCoinInHand)},
        {"txtArmyUpgradePrice", bool(m.txtArmyUpgradePrice)},
        {"txtArmyLevel", bool(m.txtArmyLevel)},
        {"btnBuy", bool(m.btnBuy)},
        {"panelLevelSuccess", bool(m.panelLevelSuccess)},
        {"panelLevelFail", bool(m.panelLevelFail)},
        {"levelSuccessVFX", bool(m.levelSuccessVFX)},
        {"popupGameStart", bool(m.popupGameStart)},
        {"popUpPosition", bool(m.popUpPosition)},
        {"hand", bool(m.hand)},
        {"handStartPos", bool(m.handStartPos)},
        {"handEndPos", bool(m.handEndPos)},
        {"canvas", bool(m.canvas)},
        {"coinUI", bool(m.coinUI)},
        {"progressBarContainer", bool(m.progressBarContainer)},
    };
    for (const auto& [name, set] : hud) {
        if (!set) {
            check.Error(field(name), "must be set");
        }
    }
    // An unset btnBuy was reported above, so it is passed over here instead of giving a second
    // error.
    if (const Object* buy = m.btnBuy.Get(); buy && !buy->GetComponent<Image>()) {
        check.Error(field("btnBuy"), "the buy button needs an Image (it turns grey while the price is out of reach)");
    }

    if (m.levels.empty()) {
        check.Error(field("levels"), "the controller needs at least one level");
    } else if (m.levels.size() > size_t(Level::kMaxLevels)) {
        check.Error(field("levels"), "at most " + std::to_string(Level::kMaxLevels) + " levels, found " +
                                         std::to_string(m.levels.size()));
    }
    // Runs even when the list is over the limit, so each level's own problems show up in the same
    // pass. An unset entry at index 2 is reported as levels/2.
    for (size_t i = 0; i < m.levels.size(); ++i) {
        const std::string path = field("levels") + "/" + std::to_string(i);
        if (const Object* root = m.levels[i].Get()) {
            CheckLevel(check, *root);
        } else {
            check.Error(path, "a level must name an object");
        }
    }
}

// Where behaviours may stand: each is written for one object of its own kind, and some end the object
// they are on.
void CheckBehaviourPlacement(const ContentCheck& check)
{
    // Found in a pass of its own, because a coin may come before the controller in the object
    // list. It stays null with no controller or no coinPrefab, and then every object with a Coin
    // is reported.
    const Object* coinTemplate = nullptr;
    for (const auto& o : check.scene.Objects()) {
        if (const GameManager* m = o->GetComponent<GameManager>(); m && !o->IsTemplate()) {
            coinTemplate = m->coinPrefab.Get();
        }
    }
    for (const auto& o : check.scene.Objects()) {
        // Every lookup finds the first of a type: a second one would run with nothing of its own set.
        std::vector<std::string> seen;
        for (const auto& c : o->Components()) {
            // Components that are not behaviours may repeat; the rule covers behaviours only.
            if (!dynamic_cast<const Behaviour*>(c.get())) {
                continue;
            }
            // Compares type names within one object. Three of a kind give two errors, one for each
            // after the first.
            if (std::find(seen.begin(), seen.end(), c->TypeName()) != seen.end()) {
                check.Error(check.PathOf(*c), std::string("a second ") + c->TypeName() + " on one object");
            }
            seen.emplace_back(c->TypeName());
        }
        // A coin hands its own object to the counter a second after it starts.
        if (const Coin* coin = o->GetComponent<Coin>(); coin && o.get() != coinTemplate) {
            check.Error(check.PathOf(*coin), "a Coin belongs only on the controller's coin template (coinPrefab): it "
                                             "takes its object to the counter");
        }
    }
}

// The framing's numbers, each within what keeps the battle on screen and the camera where it can see.
void CheckFraming(const ContentCheck& check)
{
    // Both ends of the range are allowed. The test is a negated range so that NaN, which fails
    // every comparison, is reported too; asking for value < lo or value > hi would let it through.
    auto bound = [&](const Component& c, const char* name, float value, float lo, float hi) {
        if (!(value >= lo && value <= hi)) {
            check.Error(check.PathOf(c) + "/" + name, std::string(c.TypeName()) + ": " + name + " must be from " +
                                                          std::to_string(lo) + " to " + std::to_string(hi) +
                                                          ", found " + std::to_string(value));
        }
    };
    for (const auto& o : check.scene.Objects()) {
        if (const auto* f = o->GetComponent<FramingCamera>()) {
            if (!o->GetComponent<Camera>()) {
                check.Error(check.PathOf(*f), "FramingCamera: its object needs the Camera it moves");
            }
            // Pitch stops short of both 0 and 90 degrees: 89 passes, 90 is reported.
            bound(*f, "pitchDegrees", f->pitchDegrees, 5.0f, 89.0f);
            bound(*f, "yawDegrees", f->yawDegrees, -360.0f, 360.0f);
            bound(*f, "sideMargin", f->sideMargin, 0.0f, FramingCamera::kMaxMargin);
            bound(*f, "topMargin", f->topMargin, 0.0f, FramingCamera::kMaxMargin);
            bound(*f, "bottomMargin", f->bottomMargin, 0.0f, FramingCamera::kMaxMargin);
            bound(*f, "minDistance", f->minDistance, 1.0f, FramingCamera::kMaxDistance);
            bound(*f, "settleSeconds", f->settleSeconds, 0.01f, FramingCamera::kMaxSettleSeconds);
            bound(*f, "reducedMotionSettleSeconds", f->reducedMotionSettleSeconds, 0.01f,
                  FramingCamera::kMaxSettleSeconds);
            bound(*f, "unitHeight", f->unitHeight, 0.0f, FramingCamera::kMaxUnitHeight);
        }
        if (const auto* f = o->GetComponent<FramingOverride>()) {
            bound(*f, "yawDegrees", f->yawDegrees, -FramingOverride::kMaxTurnDegrees, FramingOverride::kMaxTurnDegrees);
            bound(*f, "pitchDegrees", f->pitchDegrees, -FramingOverride::kMaxTurnDegrees,
                  FramingOverride::kMaxTurnDegrees);
            bound(*f, "distanceScale", f->distanceScale, FramingOverride::kMinDistanceScale,
                  FramingOverride::kMaxDistanceScale);
        }
    }
}

// Gives null both when no object has the tag and when the tagged one has no GameManager, so
// callers must test the result.
GameManager* FindController(Scene& scene)
{
    Object* object = scene.FindWithTag(GameManager::kTag);
    return object ? object->GetComponent<GameManager>() : nullptr;
}

// Binds a name to a controller method fixed at compile time as a template argument, so the lambda
// needs no capture. The controller is sought again at each press, in the scene passed in, so a
// binding holds no pointer to a controller of an earlier scene.
template <void (GameManager::*Operation)()>
void BindAction(const char* name)
{
    Button::RegisterAction(name, [](Scene& scene) {
        // Comes before the lookup, so the press is signalled even in a scene without a controller.
        GameFeedback::ButtonPressed(scene);
        if (GameManager* manager = FindController(scene)) {
            (manager->*Operation)();
        }
    });
}

// The menu's controls make no click: they pause the game, and a paused game is silent.
template <void (PauseMenu::*Operation)()>
void BindMenuAction(const char* name)
{
    Button::RegisterAction(name, [](Scene& scene) {
        if (PauseMenu* menu = PauseMenu::Find(scene)) {
            (menu->*Operation)();
        }
    });
}

void CheckPauseMenu(const ContentCheck& check)
{
    for (const auto& o : check.scene.Objects()) {
        if (const auto* row = o->GetComponent<SettingRow>(); row && !PlayerSettings::Find(row->key)) {
            // Builds the list of valid keys for the message, with a comma before each key but the
            // first: keys a and b come out as "a", "b".
            std::string known;
            for (const PlayerSetting& s : PlayerSettings::All()) {
                known += (known.empty() ? "\"" : ", \"") + std::string(s.key) + "\"";
            }
            check.Error(check.PathOf(*row) + "/key", "no player setting \"" + row->key + "\" (known: " + known + ")");
        }
        // The toggle action looks for the row on the pressed button's own object and does nothing
        // when there is none, so a button placed anywhere else would be dead.
        if (const auto* button = o->GetComponent<Button>();
            button && button->onClick == SettingRow::kToggleAction && !o->GetComponent<SettingRow>()) {
            check.Error(check.PathOf(*button) + "/onClick",
                        std::string(SettingRow::kToggleAction) + " needs a SettingRow on the button's object");
        }
        const auto* menu = o->GetComponent<PauseMenu>();
        if (!menu) {
            // The row and button tests stand above this line so that they also run on objects
            // without a menu.
            continue;
        }
        const std::string base = check.PathOf(*menu);
        if (!menu->panelPause || !menu->panelSettings) {
            check.Error(base, "a pause menu needs its panelPause and panelSettings");
        }
        for (size_t i = 0; i < menu->settingRows.size(); ++i) {
            const Object* row = menu->settingRows[i].Get();
            if (!row || !row->GetComponent<SettingRow>()) {
                check.Error(base + "/settingRows/" + std::to_string(i), "each settings row needs a SettingRow");
            }
        }
    }
}

}  // namespace

void RegisterFlowComponents()
{
    ComponentRegistry::Register<GameManager>();
    ComponentRegistry::Register<Level>();
    ComponentRegistry::Register<PlayerIsland>();
    ComponentRegistry::Register<Coin>();
    ComponentRegistry::Register<lookAtCam>();
    ComponentRegistry::Register<PauseMenu>();
    ComponentRegistry::Register<SettingRow>();
    ComponentRegistry::Register<FramingCamera>();
    ComponentRegistry::Register<FramingOverride>();

    // These strings are what a button's onClick names, so renaming one here leaves buttons that
    // use the old name without this binding.
    BindAction<&GameManager::RestartGame>("GameManager.RestartGame");
    BindAction<&GameManager::StartGame>("GameManager.StartGame");
    BindAction<&GameManager::UpgradeArmy>("GameManager.UpgradeArmy");
    BindAction<&GameManager::PlayerReachedTarget>("GameManager.PlayerReachedTarget");
    BindMenuAction<&PauseMenu::Pause>("PauseMenu.Pause");
    BindMenuAction<&PauseMenu::Resume>("PauseMenu.Resume");
    BindMenuAction<&PauseMenu::OpenSettings>("PauseMenu.OpenSettings");
    BindMenuAction<&PauseMenu::CloseSettings>("PauseMenu.CloseSettings");
    // This action has to know which button was pressed, because it toggles the row on that same
    // object; a plain action is given only the scene.
    Button::RegisterControlAction(SettingRow::kToggleAction, [](Button& pressed) {
        if (auto* row = pressed.GetObject().GetComponent<SettingRow>()) {
            row->Toggle();
        }
    });

    // Registration may run more than once per process; the rules must be added only once.
    static bool checksAdded = false;
    // The flag lasts as long as the process. Without it a second call would add the same four
    // rules again, while the registrations above do run on every call.
    if (!checksAdded) {
        checksAdded = true;
        SceneContent::AddCheck(CheckController);
        SceneContent::AddCheck(CheckPauseMenu);
        SceneContent::AddCheck(CheckBehaviourPlacement);
        SceneContent::AddCheck(CheckFraming);
    }
}

}  // namespace bf
