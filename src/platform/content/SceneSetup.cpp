/*
 * Connects the engine's parts to scene content: one function registers the component types that an
 * entry can name, the other gives a scene the systems that work on them. Most types need only the
 * plain registration. An animator also has its controller name checked against the registered
 * ones, and a mesh filter has the rest of its entry read as shape parameters, which are checked at
 * once but made into a mesh only when it is wanted.
 */
#include "platform/content/SceneSetup.h"

#include <cassert>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipRegistry.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/PrimitiveShapes.h"
#include "platform/content/ShapeRegistry.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/NavWalkableBox.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawnView.h"
#include "platform/render/Environment.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiSystem.h"

namespace bf {
namespace {

// The cast relies on this being registered only under Animator's type name, whose factory makes an
// Animator. The error lists the names that would have worked, as in (registered: "a", "b"), and
// its path starts at the component, not at the root of the file.
Result<void> ValidateAnimator(const Component& component)
{
    const auto& animator = static_cast<const Animator&>(component);
    if (ClipRegistry::HasController(animator.controller)) {
        return {};
    }
    std::string known;
    for (const std::string& name : ClipRegistry::ControllerNames()) {
        known += (known.empty() ? "\"" : ", \"") + name + "\"";
    }
    return Error{"", "/controller",
                 "no animator controller named \"" + animator.controller + "\" (registered: " +
                     (known.empty() ? "none" : known) + ")"};
}

// A mesh filter's entry carries its shape's parameters next to its fields.
Result<void> LoadShape(Component& component, const nlohmann::json& entry)
{
    auto& filter = static_cast<MeshFilter&>(component);
    // A copy, because keys are erased from it and the entry belongs to the parsed file. Whatever
    // is left after the two erasures counts as a shape parameter, so with no shape given a single
    // extra key is a fault. filter.shape must already have been read from the entry.
    nlohmann::json params = entry;
    params.erase("type");
    params.erase("shape");
    if (filter.shape.empty()) {
        // No shape: an empty mesh that code fills (meshes built while playing).
        filter.SetSharedMesh(std::make_shared<Mesh>());
        if (!params.empty()) {
            return Error{"", "", "shape parameters need a \"shape\""};
        }
        return {};
    }
    // Checked now, made when first wanted: the check reports what making it would.
    if (Result<void> checked = ShapeRegistry::Check(filter.shape, params); !checked) {
        // Said as one message at the component's path: shape "cylinder": radius: expected ...
        return Error{"", "", "shape \"" + filter.shape + "\": " + checked.GetErrors().front().ToString()};
    }
    // The source owns its shape name and parameters, since it may run after the build, when the
    // parsed entry can be gone. It uses the same values that were just checked; where assert is
    // compiled out, a failure gives an empty mesh.
    filter.SetMeshSource(std::make_shared<MeshSource>([shape = filter.shape, params = std::move(params)] {
        Result<std::shared_ptr<Mesh>> mesh = ShapeRegistry::Make(shape, params);
        assert(mesh && "a shape that passed its check is made");
        return mesh ? std::move(mesh).Value() : std::make_shared<Mesh>();
    }));
    return {};
}

}  // namespace

void RegisterPlatformComponents()
{
    // LoadShape looks shapes up by name while a scene is built, so they have to be registered
    // before the first build.
    RegisterPrimitiveShapes();
    ComponentRegistry::Register<Renderer>();
    ComponentRegistry::Register<Camera>();
    ComponentRegistry::Register<Environment>();
    ComponentRegistry::Register<ParticleEffect>();
    ComponentRegistry::Register<Canvas>();
    ComponentRegistry::Register<UIRect>();
    ComponentRegistry::Register<Text>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<Button>();
    // The braces give the factory, the loader and the validator, in that order. An animator has no
    // loader, and MeshFilter below has no validator because LoadShape reports its faults itself.
    ComponentRegistry::Register(Animator::kTypeName, {[] { return std::make_unique<Animator>(); }, {}, ValidateAnimator});
    ComponentRegistry::Register<BoxCollider>();
    ComponentRegistry::Register<SphereCollider>();
    ComponentRegistry::Register<CapsuleCollider>();
    ComponentRegistry::Register<CylinderCollider>();
    ComponentRegistry::Register<RigidBody>();
    ComponentRegistry::Register<Joint>();
    ComponentRegistry::Register<NavMeshAgent>();
    ComponentRegistry::Register<NavWalkableBox>();
    ComponentRegistry::Register(MeshFilter::kTypeName, {[] { return std::make_unique<MeshFilter>(); }, LoadShape, {}});
}

// Makes new systems at each call and hands them to the scene, which owns them. The order of the
// calls matters: the drawn view has to come after animation, and audio after everything else.
void InstallSceneSystems(Scene& scene)
{
    scene.AddSystem(std::make_unique<UiSystem>());
    scene.AddSystem(std::make_unique<PhysicsSystem>());
    scene.AddSystem(std::make_unique<NavigationSystem>());
    scene.AddSystem(std::make_unique<AnimationSystem>());
    // After the animators: it follows whichever camera the frame left active.
    scene.AddSystem(std::make_unique<DrawnView>());
    scene.AddSystem(std::make_unique<AudioSystem>(scene));  // last: mixes what every other part asked for
}

}  // namespace bf
