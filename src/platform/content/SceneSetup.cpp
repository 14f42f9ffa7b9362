#include "platform/content/SceneSetup.h"

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shapes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiSystem.h"

namespace bf {

void RegisterPlatformComponents()
{
    ComponentRegistry::Register<Renderer>();
    ComponentRegistry::Register<Camera>();
    ComponentRegistry::Register<Environment>();
    ComponentRegistry::Register<ParticleEffect>();
    ComponentRegistry::Register<Canvas>();
    ComponentRegistry::Register<UIRect>();
    ComponentRegistry::Register<Text>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<Animator>();
    ComponentRegistry::Register<BoxCollider>();
    ComponentRegistry::Register<SphereCollider>();
    ComponentRegistry::Register<CapsuleCollider>();
    ComponentRegistry::Register<CylinderCollider>();
    ComponentRegistry::Register<RigidBody>();
    ComponentRegistry::Register<Joint>();
    ComponentRegistry::Register<NavMeshAgent>();
    ComponentRegistry::Register(MeshFilter::kTypeName,
                                {[] { return std::make_unique<MeshFilter>(); },
                                 [](Component& component, const nlohmann::json& entry) -> std::string {
                                     auto& filter = static_cast<MeshFilter&>(component);
                                     nlohmann::json params = entry;
                                     params.erase("type");
                                     params.erase("shape");
                                     if (filter.shape.empty()) {
                                         // No shape: an empty mesh that code fills (the bridge's segments).
                                         filter.sharedMesh = std::make_shared<Mesh>();
                                         return params.empty() ? std::string()
                                                               : "shape parameters need a \"shape\"";
                                     }
                                     std::string error;
                                     filter.sharedMesh = MakeShape(filter.shape, params, &error);
                                     return filter.sharedMesh ? std::string() : "shape \"" + filter.shape + "\": " + error;
                                 }});
}

void InstallSceneSystems(Scene& scene)
{
    scene.AddSystem(std::make_unique<UiSystem>());
    scene.AddSystem(std::make_unique<PhysicsSystem>());
    scene.AddSystem(std::make_unique<NavigationSystem>());
    scene.AddSystem(std::make_unique<AnimationSystem>());
}

}  // namespace bf
