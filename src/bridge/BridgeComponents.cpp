/*
 * Registers the four component types the bridge uses and adds a content check that walks a scene's
 * objects and reports faults through ContentCheck. Each object, template or not, is checked for
 * the companions its own bridge components need. A GameManager's references are checked as well,
 * unless it sits on a template. Nothing is repaired here: a broken rule only yields an error with
 * the path of the component or field.
 */
#include <string>

#include "bridge/DrawingFeedback.h"
#include "bridge/HideMesh.h"
#include "bridge/Point.h"
#include "bridge/ProceduralMesh.h"
#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/SceneContent.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"

namespace bf {
namespace {

// Only a direct child passes; a deeper descendant or a null reference does not, so an unset
// leftPoint or rightPoint is reported by the same test as a misplaced one.
bool IsChildOf(const Object* child, const Object& parent)
{
    return child && child->transform.GetParent() == &parent;
}

bool HasIdentityPlacement(const Object& object)
{
    const Transform& t = object.transform;
    return t.localPosition == glm::vec3(0.0f) && t.localRotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f) &&
           t.localScale == glm::vec3(1.0f);
}


void CheckBridgeParts(const ContentCheck& check, const Object& object)
{
    if (const Point* p = object.GetComponent<Point>()) {
        if (!IsChildOf(p->leftPoint.Get(), object) || !IsChildOf(p->rightPoint.Get(), object)) {
            check.Error(check.PathOf(*p), "a Point needs leftPoint and rightPoint, both children of its object");
        }
    }
    if (const ProceduralMesh* m = object.GetComponent<ProceduralMesh>();
        m && (!object.GetComponent<MeshFilter>() || !object.GetComponent<Renderer>())) {
        check.Error(check.PathOf(*m), "a ProceduralMesh needs a MeshFilter and a Renderer on its object");
    }
    if (const HideMesh* h = object.GetComponent<HideMesh>(); h && !object.GetComponent<Renderer>()) {
        check.Error(check.PathOf(*h), "a HideMesh needs a Renderer on its object");
    }
}

void CheckBridgeFields(const ContentCheck& check, const GameManager& m)
{
    const std::string base = check.PathOf(m);
    // Appends the field's name to the manager's path, so that each error points at the one
    // reference to mend.
    auto field = [&](const char* name) { return base + "/" + name; };
    // Unset templates are reported by the level flow's rules; here only what they must carry.
    if (const Object* t = m.pointPrefab.Get(); t && !t->GetComponent<Point>()) {
        check.Error(field("pointPrefab"), "the bridge point template needs a Point");
    }
    if (const Object* t = m.meshPrefab.Get()) {
        if (!t->GetComponent<ProceduralMesh>()) {
            check.Error(field("meshPrefab"), "the bridge mesh template needs a ProceduralMesh");
        } else if (!HasIdentityPlacement(*t)) {
            // Bridge vertices are world positions stored as the mesh's own coordinates.
            check.Error(field("meshPrefab"), "the bridge mesh template must sit at the origin, unrotated, at scale 1");
        }
    }
    // The Image may sit on a child because DrawingFeedback also looks it up with
    // GetComponentInChildren when it pulses the bar.
    if (const Object* bar = m.drawLengthBar.Get(); !bar) {
        check.Error(field("drawLengthBar"), "must be set");
    } else if (!bar->GetComponentInChildren<Image>()) {
        check.Error(field("drawLengthBar"), "the draw-length bar needs an Image, on it or on a child");
    }
    if (!m.drawParticle) {
        check.Error(field("drawParticle"), "must be set");
    }
    if (!m.panelTutorial) {
        check.Error(field("panelTutorial"), "must be set");
    }
}

// What the bridge takes from content without checking while it runs: a fault here would otherwise
// surface as a crash in the middle of a drawing.
void CheckBridgeContent(const ContentCheck& check)
{
    for (const auto& owned : check.scene.Objects()) {
        CheckBridgeParts(check, *owned);
        if (const GameManager* m = owned->GetComponent<GameManager>(); m && !owned->IsTemplate()) {
            CheckBridgeFields(check, *m);
        }
    }
}

}  // namespace

void RegisterBridgeComponents()
{
    ComponentRegistry::Register<Point>();
    ComponentRegistry::Register<ProceduralMesh>();
    ComponentRegistry::Register<HideMesh>();
    ComponentRegistry::Register<DrawingFeedback>();
    // The static's initialiser runs once per process, so calling this function again does not add
    // the check a second time and report each fault twice.
    static const bool checkAdded = [] {
        SceneContent::AddCheck(CheckBridgeContent);
        return true;
    }();
    (void)checkAdded;
}

}  // namespace bf
