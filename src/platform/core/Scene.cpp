/*
 * Owns the objects, systems, routines and tweens of a running scene and steps them frame by frame.
 * RunFrame sets the order: input, starts, fixed steps, updates, routines, tweens, late steps, then
 * destruction and a pending load. Destroy and LoadScene only queue their work, so hooks don't lose
 * objects under their feet. Components wake and sleep through ActivateComponent and
 * DeactivateComponent, which keep the flags, the per-type lists and the systems in step. While
 * `building` is above zero nothing wakes; the outermost EndBuild wakes it all at once.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "platform/log/Log.h"

namespace bf {
namespace {

// Points references that the clone copied from the original's own parts at the clone's parts.
class RemapVisitor final : public FieldVisitor {
public:
    explicit RemapVisitor(const std::unordered_map<Handle, Handle, HandleHash>& map) : map(map) {}

    void VisitBool(const char*, bool&) override {}
    void VisitInt(const char*, int32_t&) override {}
    void VisitFloat(const char*, float&) override {}
    void VisitString(const char*, std::string&) override {}
    void VisitVec3(const char*, glm::vec3&) override {}
    void VisitColor(const char*, glm::vec4&) override {}
    void VisitEnum(const char*, int32_t&, std::span<const EnumEntry>) override {}
    void VisitLayerMask(const char*, uint32_t&) override {}
    void VisitMaterial(const char*, std::shared_ptr<Material>&) override {}
    void VisitObject(const char*, Ref<Object>& ref, RefKind) override { ref = Ref<Object>::FromHandle(Remap(ref.GetHandle())); }
    void VisitObjectList(const char*, std::vector<Ref<Object>>& refs, RefKind) override
    {
        for (auto& r : refs) {
            r = Ref<Object>::FromHandle(Remap(r.GetHandle()));
        }
    }
    void VisitComponent(const char*, ComponentRefSlot slot) override { slot.handle = Remap(slot.handle); }

private:
    // A handle that is not in the map is returned unchanged, so references to things outside the
    // cloned hierarchy still point at the same things.
    Handle Remap(Handle h) const
    {
        auto it = map.find(h);
        return it == map.end() ? h : it->second;
    }
    // Held by reference: the map must outlive the visitor, as it does in Instantiate.
    const std::unordered_map<Handle, Handle, HandleHash>& map;
};

}  // namespace

Scene::Scene() = default;

Scene::~Scene()
{
    // Routines hold pointers into behaviours; end them before the objects go.
    for (auto& r : routines) {
        // The entries hold bare coroutine handles, which free nothing by themselves.
        if (r.handle) {
            r.handle.destroy();
        }
    }
    routines.clear();
    tweens.Clear();
    // Every OnDeactivate runs while all objects still exist. The systems are not told, and the
    // per-type lists are left as they are.
    for (auto& o : objects) {
        for (auto& c : o->components) {
            if (c->activated) {
                c->activated = false;
                c->OnDeactivate();
            }
        }
    }
    // Objects go before systems, so a component's destructor runs while the systems are still
    // there.
    objects.clear();
    systems.clear();
}

Object* Scene::CreateObject(std::string name, Object* parent)
{
    objects.push_back(std::make_unique<Object>(*this, std::move(name)));
    Object* object = objects.back().get();
    // Grows with each object and is not reused. As `objects` is appended to and erased in order,
    // it stays sorted by this number; AddActive and RemoveActive search by it.
    object->creationOrder = objectsCreated++;
    if (parent) {
        object->transform.SetParent(parent, false);
    }
    return object;
}

// Copies one object and then its children, recording an original-to-copy handle pair for each
// object and component. References inside the copies still point at the originals until
// Instantiate remaps them, and nothing is activated here.
Object* Scene::CloneHierarchy(const Object& original, Object* parent, std::vector<std::pair<Handle, Handle>>& map)
{
    objects.push_back(std::make_unique<Object>(*this, original.name));
    Object* copy = objects.back().get();
    copy->creationOrder = objectsCreated++;
    copy->tag = original.tag;
    copy->layer = original.layer;
    copy->activeSelf = original.activeSelf;
    copy->transform.localPosition = original.transform.localPosition;
    copy->transform.localRotation = original.transform.localRotation;
    copy->transform.localScale = original.transform.localScale;
    map.emplace_back(original.GetHandle(), copy->GetHandle());
    // Both sides of the link are set directly; the local position, rotation and scale copied above
    // stay as they are.
    if (parent) {
        copy->transform.parent = parent;
        parent->transform.children.push_back(copy);
    }
    for (const auto& c : original.components) {
        if (c->beingDestroyed) {
            continue;
        }
        std::unique_ptr<Component> clone = c->Clone();
        // Clone may carry over the original's state, so the owner and the life-cycle flags are
        // reset. A copied `activated` would make ActivateComponent return at once, and a copied
        // `awoken` would skip Awake.
        clone->owner = copy;
        clone->activated = false;
        clone->beingDestroyed = false;
        if (auto* b = dynamic_cast<Behaviour*>(clone.get())) {
            b->awoken = b->started = b->startQueued = false;
        }
        map.emplace_back(c->GetHandle(), clone->GetHandle());
        copy->components.push_back(std::move(clone));
    }
    // Walk a copy: cloning appends to `objects`, never to the original's children, but be safe.
    const std::vector<Ref<Object>> children = original.transform.children;
    for (const auto& child : children) {
        if (Object* c = child.Get()) {
            CloneHierarchy(*c, copy, map);
        }
    }
    return copy;
}

// Works in passes: clone the whole hierarchy, remap references, call OnLoaded, then activate.
// Remapping has to wait for the full map, since a component may refer to a child cloned after it.
// If A's component refers to its child B, the copy ends up referring to B's copy.
Object* Scene::Instantiate(const Object& original, Object* parent)
{
    std::vector<std::pair<Handle, Handle>> pairs;
    Object* copy = CloneHierarchy(original, parent, pairs);
    const std::unordered_map<Handle, Handle, HandleHash> map(pairs.begin(), pairs.end());
    RemapVisitor remap(map);
    std::vector<Component*> added;
    for (const auto& [from, to] : pairs) {
        // The pairs hold objects too; the cast leaves those out.
        if (auto* c = dynamic_cast<Component*>(Item::Resolve(to))) {
            c->Fields(remap);
            added.push_back(c);
        }
    }
    // A separate loop, so each OnLoaded sees references that are already remapped in all the
    // copies.
    for (Component* c : added) {
        c->OnLoaded();
    }
    // Does nothing during a build; the copy then wakes with the rest in EndBuild.
    RefreshActivation(*copy);
    return copy;
}

// Destruction is put off until FlushDestroyed. With a delay, only the due time is stored: at time
// 10 a delay of 2 falls due at 12, measured on the scene's clock, which stands still while paused.
void Scene::Destroy(Object* object, float delaySeconds)
{
    if (!object) {
        return;
    }
    if (delaySeconds > 0.0f) {
        delayedDestroys.push_back({object, time.time + delaySeconds});
        return;
    }
    // The flag keeps an object from being queued twice.
    if (!object->destroyQueued) {
        object->destroyQueued = true;
        destroyQueue.push_back(object);
    }
}

void Scene::Destroy(Component* component)
{
    if (component && !component->beingDestroyed) {
        // The same component may be queued twice before a flush; by the second entry its Ref reads
        // as none and is skipped.
        componentDestroyQueue.push_back(component);
    }
}

// Marks the root, because PerformLoad looks at the flag on roots only; the whole hierarchy above
// and below `object` is therefore kept. `object` must not be null.
void Scene::DontDestroyOnLoad(Object* object)
{
    while (object->transform.GetParent()) {
        object = object->transform.GetParent();
    }
    object->dontDestroyOnLoad = true;
}

// Gives the earliest created match, and prefers one that is not destroyed.
Object* Scene::FindWithTag(std::string_view tag) const
{
    for (const auto& o : objects) {
        if (o->tag == tag && !o->IsDestroyed() && o->ActiveInHierarchy()) {
            return o.get();
        }
    }
    // Destroyed-but-not-flushed objects still count in the frame they die, as they still exist.
    for (const auto& o : objects) {
        if (o->tag == tag && o->ActiveInHierarchy()) {
            return o.get();
        }
    }
    return nullptr;
}

// Objects queued for destruction are included until the flush removes them.
std::vector<Ref<Object>> Scene::FindAllWithTag(std::string_view tag) const
{
    std::vector<Ref<Object>> found;
    for (const auto& o : objects) {
        if (o->tag == tag && o->ActiveInHierarchy()) {
            found.push_back(o.get());
        }
    }
    return found;
}

Object* Scene::FindByPath(std::string_view path) const
{
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    // "/a/b/c" looks for a root named "a" and then for "b/c" below it. Without a slash, npos makes
    // the whole path the root's name.
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& o : objects) {
        if (!o->transform.GetParent() && o->name == rootName) {
            if (slash == std::string_view::npos) {
                return o.get();
            }
            // Roots may share a name, so a miss under one goes on to the next.
            if (Object* found = o->transform.Find(std::string(path.substr(slash + 1)))) {
                return found;
            }
        }
    }
    return nullptr;
}

std::vector<Object*> Scene::Roots() const
{
    std::vector<Object*> roots;
    for (const auto& o : objects) {
        if (!o->transform.GetParent()) {
            roots.push_back(o.get());
        }
    }
    return roots;
}

void Scene::RunFrame(float deltaSeconds)
{
    // Taken once, at the start, so a request made during a frame takes effect with the next one.
    paused = pauseAsked;
    if (paused) {
        RunPausedFrame();
        return;
    }
    // The clock moves by the previous frame's delta, and not at all on the first frame. With
    // deltas of 0.016 and 0.020, frames one to three see the starting time plus 0, 0.016 and
    // 0.036.
    if (time.frameCount > 0) {
        time.time += lastDeltaTime;
    }
    time.unscaledDeltaTime = deltaSeconds;
    // Capped, so a long stall does not become one huge step; unscaledDeltaTime keeps the real
    // length.
    time.deltaTime = std::min(deltaSeconds, Time::kMaxFrameSeconds);
    lastDeltaTime = time.deltaTime;
    ++time.frameCount;
    startedSinceBuild = true;
    tweens.BeginFrame(time.frameCount);

    input.BeginFrame();  // edges of this frame only
    for (auto& s : systems) {
        s->EarlyUpdate(*this);  // UI clicks, before the behaviours that may react to them
    }
    StartNewBehaviours();  // before their first every-frame hook
    for (auto& s : systems) {
        s->FixedUpdate(*this, time.deltaTime);  // fixed physics steps; trigger contacts arrive here
    }
    UpdateBehaviours();
    ResumeRoutines();  // after the every-frame hooks, as waits elapse
    tweens.Advance(time.deltaTime, time.frameCount);
    for (auto& s : systems) {
        s->LateUpdate(*this, time.deltaTime);  // agents move, animators pose, UI lays out
    }
    FlushDestroyed();  // last: everything above may still see this frame's dead
    if (pendingLoad >= 0) {
        // The request is cleared before the load runs, so a LoadScene called from a hook during
        // the load stays pending for the next frame.
        PerformLoad(std::exchange(pendingLoad, -1));
    }
    for (auto& s : systems) {
        s->EndFrame(*this);  // after every hook of the frame, the load's included: what the frame made
    }
}

void Scene::RunPausedFrame()
{
    // Nothing that keeps the game's time runs: the clock, the frame count, routines, tweens and the
    // systems' fixed and late steps all stay where they were, so a resumed game cannot tell it paused.
    input.BeginFrame();  // the panel's clicks are this frame's; nothing carries over to the resumed game
    for (auto& s : systems) {
        s->PausedUpdate(*this);
    }
    FlushDestroyed();  // what a panel's control destroyed; delayed destructions wait with the clock
    if (pendingLoad >= 0) {
        PerformLoad(std::exchange(pendingLoad, -1));
    }
    for (auto& s : systems) {
        s->EndFrame(*this);
    }
}

void Scene::StartNewBehaviours()
{
    // Start may create objects whose behaviours queue up behind; they start next frame.
    std::vector<Ref<Behaviour>> queue;
    // Swapped out, so that startQueue can grow during Start without disturbing this loop.
    queue.swap(startQueue);
    for (const auto& ref : queue) {
        Behaviour* b = ref.Get();
        if (!b || b->started) {
            continue;
        }
        if (!b->activated || b->beingDestroyed) {
            // Deactivated before its first frame: it starts when it comes back.
            b->startQueued = false;
            continue;
        }
        // Set before the call, so that turning the behaviour off and on inside Start does not
        // queue it a second time.
        b->started = true;
        b->startQueued = false;
        b->Start();
        updateList.push_back(ref);
    }
}

void Scene::UpdateBehaviours()
{
    // Walk by index over the behaviours present when the pass began: Update may start new ones.
    const size_t count = updateList.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = updateList[i].Get();
        if (b && b->enabled && b->activated && !b->beingDestroyed) {
            b->Update();
        }
    }
}

// The routine has already run up to its first wait in the caller. Release takes the coroutine out
// of `routine`, whose destructor would otherwise destroy it on return.
void Scene::StartRoutine(Behaviour& owner, Routine routine)
{
    if (routine.Done()) {
        return;  // finished inside its first step
    }
    RoutineEntry entry;
    entry.handle = routine.Release();
    entry.owner = &owner;
    entry.waitStart = time.time;
    entry.frameRegistered = time.frameCount;
    routines.push_back(entry);
}

size_t Scene::RoutineCount() const { return routines.size(); }

void Scene::ResumeRoutines()
{
    // Routines started by a resumed step lie beyond this count and wait for the next frame.
    const size_t count = routines.size();
    bool anyEnded = false;
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& entry = routines[i];
        if (!entry.handle) {
            continue;
        }
        // The owner is gone, so the coroutine is destroyed without being resumed.
        if (!entry.owner.Get()) {
            entry.handle.destroy();
            entry.handle = {};
            anyEnded = true;
            continue;
        }
        const double wait = entry.handle.promise().waitSeconds;
        // A routine is not resumed in the frame it was registered or last resumed, even with a
        // wait of zero. A wait of 0.5 that began at time 3 ends on the first later frame whose
        // time reaches 3.5; the epsilon absorbs rounding.
        if (entry.frameRegistered >= time.frameCount || time.time + kTimeEpsilon < entry.waitStart + wait) {
            continue;
        }
        // Copied out, as `entry` may dangle once resume returns.
        Routine::Handle h = entry.handle;
        h.resume();
        // The resumed step may have started routines: `routines` may have grown and moved.
        RoutineEntry& after = routines[i];
        if (h.done()) {
            h.destroy();
            after.handle = {};
            anyEnded = true;
        } else {
            after.waitStart = time.time;
            after.frameRegistered = time.frameCount;
        }
    }
    // Ended entries are only blanked in the loop, which keeps its indexes valid, and are removed
    // here.
    if (anyEnded) {
        routines.erase(std::remove_if(routines.begin(), routines.end(), [](const RoutineEntry& e) { return !e.handle; }),
                       routines.end());
    }
}

void Scene::FlushDestroyed()
{
    // Delayed destructions that have fallen due join destroyQueue first, so they are carried out
    // in this same flush.
    for (auto& d : delayedDestroys) {
        if (Object* o = d.object.Get(); o && time.time + kTimeEpsilon >= d.due) {
            Destroy(o);
            d.object = nullptr;
        }
    }
    std::erase_if(delayedDestroys, [](const DelayedDestroy& d) { return !d.object.Get(); });

    // Swapped out, so a component destroyed from an OnDeactivate below waits for the next flush
    // instead of changing the list being walked.
    std::vector<Ref<Component>> components;
    components.swap(componentDestroyQueue);
    for (const auto& ref : components) {
        Component* c = ref.Get();
        if (!c || c->beingDestroyed) {
            continue;  // already gone with its object
        }
        c->beingDestroyed = true;
        // Before the erase, as the erase frees the component.
        DeactivateComponent(*c);
        auto& list = c->owner->components;
        list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
    }

    std::vector<Ref<Object>> queue;
    queue.swap(destroyQueue);
    for (const auto& ref : queue) {
        // Torn-down objects exist until EraseTornDown, so their Refs still resolve; the flag is
        // what stops a child queued along with its parent from being torn down twice.
        if (Object* o = ref.Get(); o && !o->erasing) {
            DestroyNow(*o);
        }
    }
    EraseTornDown();
    if (!components.empty() || !queue.empty()) {
        // The lists hold Refs, which now read as none for what was deleted.
        std::erase_if(updateList, [](const Ref<Behaviour>& r) { return !r.Get(); });
        std::erase_if(startQueue, [](const Ref<Behaviour>& r) { return !r.Get(); });
    }
}

// Tears down the object and everything below it, but only marks the objects; the caller must
// follow with EraseTornDown to free them.
void Scene::DestroyNow(Object& object)
{
    // Children first: collect the whole subtree before anything is deleted.
    std::vector<Object*> subtree{&object};
    // By index, since the list grows as it is walked: each object adds its children behind it.
    for (size_t i = 0; i < subtree.size(); ++i) {
        for (const auto& child : subtree[i]->transform.children) {
            if (Object* c = child.Get()) {
                subtree.push_back(c);
            }
        }
    }
    // The whole subtree is deactivated before any component is freed, so an OnDeactivate can still
    // reach its neighbours.
    for (Object* o : subtree) {
        for (auto& c : o->components) {
            c->beingDestroyed = true;
            DeactivateComponent(*c);
        }
    }
    // Only the top object is unlinked; the links below it go with the subtree.
    if (Object* parent = object.transform.GetParent()) {
        auto& siblings = parent->transform.children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), Ref<Object>(&object)), siblings.end());
    }
    for (Object* o : subtree) {
        o->components.clear();
        o->erasing = true;
    }
}

void Scene::EraseTornDown()
{
    std::erase_if(objects, [](const std::unique_ptr<Object>& p) { return p->erasing; });
}

// Runs Awake once in a behaviour's life and OnActivate on each activation, then tells the systems.
// A behaviour that has not started is queued for Start.
void Scene::ActivateComponent(Component& c)
{
    if (c.activated || c.beingDestroyed || building > 0) {
        return;
    }
    // Set before any hook, so a nested activation of the same component returns at once.
    c.activated = true;
    AddActive(c);
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        if (!b->awoken) {
            b->awoken = true;
            b->Awake();
        }
        if (!b->started && !b->startQueued) {
            b->startQueued = true;
            startQueue.push_back(b);
        }
    }
    c.OnActivate();
    for (auto& s : systems) {
        s->OnComponentActivated(*this, c);
    }
}

void Scene::DeactivateComponent(Component& c)
{
    if (!c.activated) {
        return;
    }
    // Cleared first, so a nested call from OnDeactivate does nothing.
    c.activated = false;
    RemoveActive(c);
    c.OnDeactivate();
    for (auto& s : systems) {
        s->OnComponentDeactivated(*this, c);
    }
}

namespace {

// The two helpers take their arguments in opposite orders because lower_bound passes the element
// first and upper_bound passes the value first.
bool CreatedBefore(const Component* a, uint64_t order) { return a->GetObject().CreationOrder() < order; }
bool CreatedAfter(uint64_t order, const Component* a) { return order < a->GetObject().CreationOrder(); }

}  // namespace

// Each type has its own list, sorted by the owner's creation order. With owners 2, 5, 5 and 9,
// another component of 5 goes in just before 9.
void Scene::AddActive(Component& c)
{
    const size_t slot = c.TypeSlot();
    if (slot >= activeByType.size()) {
        activeByType.resize(slot + 1);
    }
    auto& list = activeByType[slot];
    // After the others of its object: the order its object's component list gives them.
    list.insert(std::upper_bound(list.begin(), list.end(), c.owner->creationOrder, CreatedAfter), &c);
}

void Scene::RemoveActive(Component& c)
{
    auto& list = activeByType[c.TypeSlot()];
    // Jumps to the first entry with the owner's order; the find then steps through the owner's
    // components of this type to the right one.
    auto it = std::lower_bound(list.begin(), list.end(), c.owner->creationOrder, CreatedBefore);
    it = std::find(it, list.end(), &c);
    assert(it != list.end() && "an activated component is in its type's list");
    list.erase(it);
}

// Brings each component in the hierarchy into line with whether its object is active. Repeating it
// is harmless, as components already in the right state return early.
void Scene::RefreshActivation(Object& root)
{
    if (building > 0) {
        return;
    }
    // Pre-order, so a parent's components wake before its children's.
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        // On its way out and inactive: it is left, with everything below it, for DestroyNow to
        // deactivate.
        if (o->destroyQueued && !o->ActiveInHierarchy()) {
            continue;
        }
        const bool active = o->ActiveInHierarchy();
        // Walk by index: Awake may add components to this very object.
        for (size_t i = 0; i < o->components.size(); ++i) {
            // Refers to the component itself, not to its slot, so it stays valid if the vector
            // grows during Awake.
            Component& c = *o->components[i];
            if (active) {
                ActivateComponent(c);
            } else {
                DeactivateComponent(c);
            }
        }
        const auto& children = o->transform.children;
        // Pushed in reverse so that the first child is popped first: children A and B go on as B,
        // A and come off as A, B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (Object* c = it->Get()) {
                stack.push_back(c);
            }
        }
    }
}

void Scene::OnComponentAdded(Component& component)
{
    if (building == 0 && component.owner->ActiveInHierarchy()) {
        ActivateComponent(component);
    }
}

// Only passes the news to behaviours; the parameter hides the member of the same name, and the
// pause that RunFrame checks is not changed.
void Scene::SetApplicationPaused(bool paused)
{
    for (const auto& o : objects) {
        if (!o->ActiveInHierarchy()) {
            continue;
        }
        for (auto* b : o->GetComponents<Behaviour>()) {
            if (b->activated && b->enabled) {
                b->OnApplicationPause(paused);
            }
        }
    }
}

// Builds nest: each BeginBuild raises the count, and only the EndBuild that brings it back to zero
// wakes objects.
void Scene::BeginBuild() { ++building; }

void Scene::EndBuild()
{
    assert(building > 0);
    if (--building > 0) {
        return;
    }
    for (Object* root : Roots()) {
        RefreshActivation(*root);
    }
}

void Scene::AddSystem(std::unique_ptr<SceneSystem> system) { systems.push_back(std::move(system)); }

// The load runs at the end of the frame. A later call in the same frame replaces the earlier one,
// and a negative index means no load is pending.
void Scene::LoadScene(int buildIndex) { pendingLoad = buildIndex; }

bool Scene::Build(int buildIndex, const std::function<bool()>& beforeWake)
{
    if (!builder) {
        Log::Error("no scene content to load");
        return false;
    }
    BeginBuild();
    startedSinceBuild = false;
    bool ok = builder(*this, buildIndex);
    // beforeWake runs once the content exists but is still asleep, and only if the builder
    // succeeded. If either fails, the count is lowered without EndBuild, so this call wakes
    // nothing.
    if (beforeWake) {
        ok = ok && beforeWake();
        if (!ok) {
            --building;
            return false;
        }
    }
    EndBuild();
    if (ok) {
        ++loadCount;
    }
    return ok;
}

// Tears down the old scene, except for roots marked by DontDestroyOnLoad, and then builds the new
// one. The systems hear of it first, while the old objects still exist.
void Scene::PerformLoad(int buildIndex)
{
    for (auto& s : systems) {
        s->OnUnload(*this);
    }
    for (Object* root : Roots()) {
        if (!root->dontDestroyOnLoad) {
            DestroyNow(*root);
        }
    }
    EraseTornDown();
    destroyQueue.clear();
    componentDestroyQueue.clear();
    delayedDestroys.clear();
    // Filtered rather than cleared: behaviours of kept objects must still start and go on being
    // updated.
    startQueue.erase(std::remove_if(startQueue.begin(), startQueue.end(), [](const auto& r) { return !r.Get(); }),
                     startQueue.end());
    updateList.erase(std::remove_if(updateList.begin(), updateList.end(), [](const auto& r) { return !r.Get(); }),
                     updateList.end());
    // All tweens end here, those of kept objects included, whereas routines go on if their owner
    // survives.
    tweens.Clear();
    // Routines of destroyed owners end at their next resume check; end them now to free their frames.
    for (auto& r : routines) {
        if (r.handle && !r.owner.Get()) {
            r.handle.destroy();
            r.handle = {};
        }
    }
    std::erase_if(routines, [](const RoutineEntry& e) { return !e.handle; });
    Build(buildIndex);
}

}  // namespace bf
