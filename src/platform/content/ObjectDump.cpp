/*
 * Turns a live object and everything below it into a JSON tree for reading. DumpObject writes the
 * object's own state, gives each component's Fields a fresh JsonFieldWriter, then calls itself for
 * each child. The writer's visit methods store a value under the field's name, and references to
 * other objects come out as names, so objects that refer to each other cannot make the dump loop.
 */
#include "platform/content/ObjectDump.h"

#include "platform/core/Object.h"
#include "platform/render/Material.h"

namespace bf {
namespace {

using nlohmann::json;

// Writes each authored field as content would author it.
class JsonFieldWriter final : public FieldVisitor {
public:
    json out = json::object();

    void VisitBool(const char* n, bool& v) override { out[n] = v; }
    void VisitInt(const char* n, int32_t& v) override { out[n] = v; }
    void VisitFloat(const char* n, float& v) override { out[n] = v; }
    void VisitString(const char* n, std::string& v) override { out[n] = v; }
    void VisitSecret(const char* n, std::string& v) override { out[n] = v.empty() ? "" : "(set, not shown)"; }
    void VisitVec3(const char* n, glm::vec3& v) override { out[n] = {v.x, v.y, v.z}; }
    void VisitColor(const char* n, glm::vec4& v) override { out[n] = {v.x, v.y, v.z, v.w}; }
    void VisitEnum(const char* n, int32_t& v, std::span<const EnumEntry> entries) override
    {
        // The bare number goes in first and a matching entry's name replaces it, so a value
        // outside the list still shows, as its number.
        out[n] = v;
        for (const auto& e : entries) {
            if (e.value == v) {
                out[n] = e.name;
            }
        }
    }
    void VisitLayerMask(const char* n, uint32_t& m) override { out[n] = m; }
    void VisitMaterial(const char* n, std::shared_ptr<Material>& m) override { out[n] = m ? json(m->name) : json(nullptr); }
    static json Describe(const Ref<Object>& r)
    {
        Object* o = r.Get();
        return o ? json(o->name) : json(nullptr);
    }
    void VisitObject(const char* n, Ref<Object>& r, RefKind) override { out[n] = Describe(r); }
    void VisitObjectList(const char* n, std::vector<Ref<Object>>& refs, RefKind) override
    {
        // Starting from an array makes an empty list print as [] and not as null. A reference that
        // resolves to nothing keeps its place as null.
        json list = json::array();
        for (const auto& r : refs) {
            list.push_back(Describe(r));
        }
        out[n] = list;
    }
    void VisitComponent(const char* n, ComponentRefSlot slot) override
    {
        // The cast gives null when the handle resolves to nothing. Otherwise the field shows the
        // name of the object that owns the component.
        auto* c = dynamic_cast<Component*>(Item::Resolve(slot.handle));
        out[n] = c ? json(c->GetObject().name) : json(nullptr);
    }
};

}  // namespace

nlohmann::json DumpObject(const Object& object)
{
    json out;
    out["name"] = object.name;
    out["tag"] = object.tag;
    out["layer"] = object.layer;
    out["active"] = object.ActiveSelf();
    const glm::vec3 p = object.transform.localPosition;
    out["position"] = {p.x, p.y, p.z};
    json components = json::array();
    for (const auto& c : object.Components()) {
        JsonFieldWriter writer;
        c->Fields(writer);
        writer.out["type"] = c->TypeName();
        components.push_back(writer.out);
    }
    out["components"] = components;
    json children = json::array();
    for (const auto& child : object.transform.Children()) {
        // A child reference that no longer resolves is passed over.
        if (Object* o = child.Get()) {
            children.push_back(DumpObject(*o));
        }
    }
    out["objects"] = children;
    return out;
}

}  // namespace bf
