#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRange.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneSystem.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/core/Tweens.h"

namespace bf {

// The one running scene: it owns every object, runs the frame and rebuilds itself from content when
// a scene load is asked for.
class Scene {
public:
    // Waits and delayed destructions that fall due within this much of a frame's time count as due, so
    // that float frame times summing to 0.19999 still resume a 0.2 s wait on the tenth 0.02 s frame.
    static constexpr double kTimeEpsilon = 1e-5;

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Time time;
    Input input;
    Tweens tweens;
    glm::vec2 screenSize{540.0f, 960.0f};
    // Pixels of the screen's left, bottom, right and top edges that a phone keeps for itself (a notch,
    // rounded corners, the home bar): the UI keeps its controls out of them. The app sets them; a
    // desktop window has none.
    glm::vec4 safeAreaInsets{0.0f};

    Object* CreateObject(std::string name, Object* parent = nullptr);
    // Copies the original's whole hierarchy with its field values; references into the original's
    // own parts are pointed at the copy's parts. An active copy is woken (Awake) before this returns.
    Object* Instantiate(const Object& original, Object* parent = nullptr);
    // Takes effect at the end of the frame in which it falls due; children go with their parent.
    void Destroy(Object* object, float delaySeconds = 0.0f);
    void Destroy(Component* component);
    void DontDestroyOnLoad(Object* object);

    // Active objects only, in creation order.
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Ref<Object>> FindAllWithTag(std::string_view tag) const;
    // "/Root/Child/Grandchild"; inactive objects and templates are found too.
    Object* FindByPath(std::string_view path) const;
    std::vector<Object*> Roots() const;
    const std::vector<std::unique_ptr<Object>>& Objects() const { return objects; }
    // The components of exactly type T that take part in the scene (their object active in the
    // hierarchy), in their objects' creation order: what a walk over Objects() calling GetComponent
    // would meet, without the walk. Kept as components activate and deactivate.
    template <class T>
    ComponentRange<T> ActiveComponents() const
    {
        static_assert(std::is_final_v<T>, "the lists hold exact types: a type with subclasses would miss them");
        const size_t slot = ComponentTypeSlot<T>();
        return ComponentRange<T>(slot < activeByType.size() ? activeByType[slot] : kNoComponents);
    }

    void RunFrame(float deltaSeconds);

    // Begins unloading this scene and loading the scene of the build index; both finish at the end
    // of the frame, so the rest of this frame still runs on the old scene.
    void LoadScene(int buildIndex);
    using Builder = std::function<bool(Scene&, int buildIndex)>;
    void SetBuilder(Builder builder) { this->builder = std::move(builder); }
    // Builds the scene of the build index now (used for the very first load). With `beforeWake`, which
    // runs between the build and the wake-up and may refuse it, a build that fails or is refused is
    // left unwoken: no hook runs in it.
    bool Build(int buildIndex, const std::function<bool()>& beforeWake = nullptr);
    int LoadCount() const { return loadCount; }
    // False from a build until the next frame begins, the frame in which its behaviours start.
    bool HasStartedSinceBuild() const { return startedSinceBuild; }

    // The app's pause hook (the window losing focus, a browser tab hidden): every active behaviour's
    // OnApplicationPause, at once.
    void SetApplicationPaused(bool paused);

    // Freezes the game from the next frame on, until Resume: the clock, the behaviours, routines,
    // tweens, physics, navigation and animation all stand still and lose nothing, while the UI still
    // takes clicks (a pause panel's buttons). Asked for inside a frame, either takes effect when the
    // next frame begins, so no frame runs half frozen; Resume then goes on exactly where the game
    // stood.
    void Pause() { pauseAsked = true; }
    void Resume() { pauseAsked = false; }
    // Whether this frame is frozen (or, between frames, the last one was).
    bool IsPaused() const { return paused; }
    // Whether the next frame will be.
    bool IsPauseAsked() const { return pauseAsked; }

    // While building, objects are created without hooks; EndBuild wakes what is active, in order.
    void BeginBuild();
    void EndBuild();
    bool IsBuilding() const { return building > 0; }

    void StartRoutine(Behaviour& owner, Routine routine);
    size_t RoutineCount() const;

    void AddSystem(std::unique_ptr<SceneSystem> system);
    template <class T>
    T* GetSystem() const
    {
        for (const auto& s : systems) {
            if (auto* t = dynamic_cast<T*>(s.get())) {
                return t;
            }
        }
        return nullptr;
    }

    // Called by objects when their activity in the hierarchy may have changed.
    void RefreshActivation(Object& root);
    void OnComponentAdded(Component& component);

private:
    struct RoutineEntry {
        Routine::Handle handle;
        Ref<Behaviour> owner;
        double waitStart = 0.0;
        uint64_t frameRegistered = 0;
    };
    struct DelayedDestroy {
        Ref<Object> object;
        double due = 0.0;
    };

    void RunPausedFrame();
    void StartNewBehaviours();
    void UpdateBehaviours();
    void ResumeRoutines();
    void FlushDestroyed();
    // Tears the object and its children down; EraseTornDown deletes all that was torn down in one pass
    // over the scene's objects, so that destroying many objects costs one pass, not one each.
    void DestroyNow(Object& object);
    void EraseTornDown();
    void ActivateComponent(Component& component);
    void DeactivateComponent(Component& component);
    void AddActive(Component& component);
    void RemoveActive(Component& component);
    Object* CloneHierarchy(const Object& original, Object* parent, std::vector<std::pair<Handle, Handle>>& map);
    void PerformLoad(int buildIndex);

    static inline const std::vector<Component*> kNoComponents;

    std::vector<std::unique_ptr<Object>> objects;
    uint64_t objectsCreated = 0;
    // By ComponentTypeSlot, each sorted by its objects' creation order.
    std::vector<std::vector<Component*>> activeByType;
    std::vector<Ref<Behaviour>> startQueue;
    std::vector<Ref<Behaviour>> updateList;
    std::vector<RoutineEntry> routines;
    std::vector<Ref<Object>> destroyQueue;
    std::vector<Ref<Component>> componentDestroyQueue;
    std::vector<DelayedDestroy> delayedDestroys;
    std::vector<std::unique_ptr<SceneSystem>> systems;
    Builder builder;
    int pendingLoad = -1;
    int loadCount = 0;
    int building = 0;
    float lastDeltaTime = 0.0f;
    bool paused = false;
    bool pauseAsked = false;
    bool startedSinceBuild = false;
};

}  // namespace bf
