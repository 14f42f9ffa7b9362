#include "platform/content/SceneContent.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/content/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"

namespace bf {
namespace {

using nlohmann::json;

std::vector<SceneContent::Check>& Checks()
{
    static std::vector<SceneContent::Check> checks;
    return checks;
}

std::string Escape(const std::string& key)
{
    // JSON pointer escaping, so a path names exactly one place in the file.
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Join(const std::string& path, const std::string& key) { return path + "/" + Escape(key); }
std::string Join(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

const char* KindOf(const json& j)
{
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "something else";
    }
}

bool ReadVec3(const json& j, glm::vec3& out)
{
    if (!j.is_array() || j.size() < 2 || j.size() > 3) {
        return false;
    }
    glm::vec3 v(0.0f);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            return false;
        }
        const double d = j[i].get<double>();
        if (!std::isfinite(d)) {
            return false;
        }
        v[int(i)] = float(d);
    }
    out = v;
    return true;
}

bool ReadColor(const json& j, glm::vec4& out)
{
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
            return false;
        }
        glm::vec4 c(1.0f);
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const std::string byte = s.substr(1 + i * 2, 2);
            char* end = nullptr;
            const long value = std::strtol(byte.c_str(), &end, 16);
            if (end != byte.c_str() + 2) {
                return false;
            }
            c[int(i)] = float(value) / 255.0f;
        }
        out = c;
        return true;
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4) {
        return false;
    }
    glm::vec4 c(1.0f);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            return false;
        }
        const double d = j[i].get<double>();
        if (!(d >= 0.0 && d <= 1.0)) {
            return false;
        }
        c[int(i)] = float(d);
    }
    out = c;
    return true;
}

struct PendingRef {
    enum class Slot { Object, ListItem, Component } slot = Slot::Object;
    Ref<Object>* object = nullptr;
    std::vector<Ref<Object>>* list = nullptr;
    size_t index = 0;
    Handle* handle = nullptr;
    const char* typeName = nullptr;
    bool (*matches)(const Component&) = nullptr;
    RefKind kind = RefKind::Object;
    std::string target;
    Object* root = nullptr;  // what a relative path starts from
    bool inTemplate = false;
    std::string jsonPath;
};

// One build of the file into a scene: the real one, or the trial build that checks the file.
class Builder {
public:
    Builder(Scene& scene, const json& doc, const std::string& file,
            const std::map<std::string, std::shared_ptr<Material>>& materials, std::vector<std::string>& errors,
            bool checks)
        : scene(scene), doc(doc), file(file), materials(materials), errors(errors), checks(checks)
    {
    }

    bool Run();

    void Error(const std::string& path, const std::string& message) { errors.push_back(file + ": " + path + ": " + message); }

    Scene& scene;
    const json& doc;
    const std::string& file;
    const std::map<std::string, std::shared_ptr<Material>>& materials;
    std::vector<std::string>& errors;
    bool checks;
    std::map<std::string, int> layers;
    std::map<std::string, Object*> templates;
    std::vector<PendingRef> pending;
    std::map<const Object*, std::string> paths;
    std::vector<Component*> loaded;

    Object* BuildObject(const json& entry, const std::string& path, Object* parent, Object* root, bool inTemplate);
    void ReadComponent(Component& component, const json& entry, const std::string& path, Object* root, bool inTemplate,
                       const ComponentRegistry::Entry& type);
    void ResolvePending(size_t from);
    Object* ResolvePath(const std::string& target, Object* root) const;
};

class JsonFieldReader final : public FieldVisitor {
public:
    JsonFieldReader(Builder& builder, const json& entry, const std::string& path, Object* root, bool inTemplate)
        : b(builder), entry(entry), path(path), root(root), inTemplate(inTemplate)
    {
    }

    std::vector<std::string> consumed;

    const json* Take(const char* name)
    {
        consumed.emplace_back(name);
        auto it = entry.find(name);
        return it == entry.end() ? nullptr : &*it;
    }
    std::string At(const char* name) const { return Join(path, name); }

    void VisitBool(const char* name, bool& value) override
    {
        if (const json* j = Take(name)) {
            if (j->is_boolean()) {
                value = j->get<bool>();
            } else {
                b.Error(At(name), std::string("expected a boolean, found ") + KindOf(*j));
            }
        }
    }
    void VisitInt(const char* name, int32_t& value) override
    {
        if (const json* j = Take(name)) {
            if (j->is_number_integer() && j->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                j->get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
                value = int32_t(j->get<int64_t>());
            } else if (j->is_number_integer()) {
                b.Error(At(name), "expected an integer, found one outside the 32-bit range");
            } else {
                b.Error(At(name), std::string("expected an integer, found ") + KindOf(*j));
            }
        }
    }
    void VisitFloat(const char* name, float& value) override
    {
        if (const json* j = Take(name)) {
            if (j->is_number() && std::isfinite(j->get<double>()) &&
                std::abs(j->get<double>()) <= std::numeric_limits<float>::max()) {
                value = float(j->get<double>());
            } else {
                b.Error(At(name), std::string("expected a number, found ") + KindOf(*j));
            }
        }
    }
    void VisitString(const char* name, std::string& value) override
    {
        if (const json* j = Take(name)) {
            if (j->is_string()) {
                value = j->get<std::string>();
            } else {
                b.Error(At(name), std::string("expected a string, found ") + KindOf(*j));
            }
        }
    }
    void VisitVec3(const char* name, glm::vec3& value) override
    {
        if (const json* j = Take(name); j && !ReadVec3(*j, value)) {
            b.Error(At(name), "expected an array of 2 or 3 finite numbers");
        }
    }
    void VisitColor(const char* name, glm::vec4& value) override
    {
        if (const json* j = Take(name); j && !ReadColor(*j, value)) {
            b.Error(At(name), "expected a colour: \"#rrggbb\", \"#rrggbbaa\" or an array of 3 or 4 numbers from 0 to 1");
        }
    }
    void VisitEnum(const char* name, int32_t& value, std::span<const EnumEntry> entries) override
    {
        const json* j = Take(name);
        if (!j) {
            return;
        }
        std::string names;
        for (const auto& e : entries) {
            if (j->is_string() && j->get<std::string>() == e.name) {
                value = e.value;
                return;
            }
            names += names.empty() ? "" : ", ";
            names += e.name;
        }
        b.Error(At(name), "expected one of " + names + (j->is_string() ? ", found \"" + j->get<std::string>() + "\"" : ""));
    }
    void VisitLayerMask(const char* name, uint32_t& mask) override
    {
        const json* j = Take(name);
        if (!j) {
            return;
        }
        const json list = j->is_array() ? *j : json::array({*j});
        uint32_t bits = 0;
        for (const auto& item : list) {
            if (!item.is_string() || !b.layers.count(item.get<std::string>())) {
                b.Error(At(name), "expected a layer name or a list of layer names from /layers");
                return;
            }
            bits |= 1u << b.layers.at(item.get<std::string>());
        }
        mask = bits;
    }
    void VisitMaterial(const char* name, std::shared_ptr<Material>& material) override
    {
        if (const json* j = Take(name)) {
            if (!j->is_string()) {
                b.Error(At(name), std::string("expected a material name, found ") + KindOf(*j));
            } else if (auto it = b.materials.find(j->get<std::string>()); it == b.materials.end()) {
                b.Error(At(name), "no material named \"" + j->get<std::string>() + "\" in /materials");
            } else {
                material = it->second;
            }
        }
    }
    PendingRef Base(const char* name, RefKind kind, const json& j, const std::string& where)
    {
        PendingRef p;
        p.kind = kind;
        p.target = j.get<std::string>();
        p.root = root;
        p.inTemplate = inTemplate;
        p.jsonPath = where;
        return p;
    }
    void VisitObject(const char* name, Ref<Object>& ref, RefKind kind) override
    {
        const json* j = Take(name);
        if (!j || j->is_null()) {
            return;
        }
        if (!j->is_string()) {
            b.Error(At(name), std::string(kind == RefKind::Template ? "expected a template name" : "expected an object path") +
                                  ", found " + KindOf(*j));
            return;
        }
        PendingRef p = Base(name, kind, *j, At(name));
        p.slot = PendingRef::Slot::Object;
        p.object = &ref;
        b.pending.push_back(p);
    }
    void VisitObjectList(const char* name, std::vector<Ref<Object>>& refs, RefKind kind) override
    {
        const json* j = Take(name);
        if (!j) {
            return;
        }
        if (!j->is_array()) {
            b.Error(At(name), std::string("expected an array, found ") + KindOf(*j));
            return;
        }
        refs.assign(j->size(), Ref<Object>());
        for (size_t i = 0; i < j->size(); ++i) {
            const json& item = (*j)[i];
            if (item.is_null()) {
                continue;
            }
            if (!item.is_string()) {
                b.Error(Join(At(name), i), std::string("expected an object path, found ") + KindOf(item));
                continue;
            }
            PendingRef p = Base(name, kind, item, Join(At(name), i));
            p.slot = PendingRef::Slot::ListItem;
            p.list = &refs;
            p.index = i;
            b.pending.push_back(p);
        }
    }
    void VisitComponent(const char* name, ComponentRefSlot slot) override
    {
        const json* j = Take(name);
        if (!j || j->is_null()) {
            return;
        }
        if (!j->is_string()) {
            b.Error(At(name), std::string("expected an object path, found ") + KindOf(*j));
            return;
        }
        PendingRef p = Base(name, RefKind::Object, *j, At(name));
        p.slot = PendingRef::Slot::Component;
        p.handle = &slot.handle;
        p.typeName = slot.typeName;
        p.matches = slot.matches;
        b.pending.push_back(p);
    }

private:
    Builder& b;
    const json& entry;
    const std::string& path;
    Object* root;
    bool inTemplate;
};

void Builder::ReadComponent(Component& component, const json& entry, const std::string& path, Object* root,
                            bool inTemplate, const ComponentRegistry::Entry& type)
{
    JsonFieldReader reader(*this, entry, path, root, inTemplate);
    const bool classByComponentKey = entry.contains("component");
    component.Fields(reader);
    if (type.extra) {
        const std::string message = type.extra(component, entry);
        if (!message.empty()) {
            Error(path, message);
        }
        return;
    }
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (it.key() == (classByComponentKey ? "component" : "type")) {
            continue;
        }
        if (std::find(reader.consumed.begin(), reader.consumed.end(), it.key()) == reader.consumed.end()) {
            Error(Join(path, it.key()), std::string("unknown field of ") + component.TypeName());
        }
    }
    loaded.push_back(&component);
}

Object* Builder::BuildObject(const json& entry, const std::string& path, Object* parent, Object* root, bool inTemplate)
{
    static const char* kKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale", "prefab",
                                  "components", "objects"};
    if (!entry.is_object()) {
        Error(path, std::string("expected an object, found ") + KindOf(entry));
        return nullptr;
    }
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys)) {
            Error(Join(path, it.key()), "unknown key of a scene object");
        }
    }
    auto name = entry.find("name");
    if (name == entry.end() || !name->is_string() || name->get<std::string>().empty()) {
        Error(Join(path, "name"), "expected a non-empty name");
        return nullptr;
    }
    if (name->get<std::string>().find('/') != std::string::npos) {
        Error(Join(path, "name"), "a name cannot contain '/'");
        return nullptr;
    }

    Object* object = nullptr;
    if (auto prefab = entry.find("prefab"); prefab != entry.end()) {
        if (inTemplate) {
            Error(Join(path, "prefab"), "a template cannot be an instance of another template");
            return nullptr;
        }
        if (!prefab->is_string() || !templates.count(prefab->get<std::string>())) {
            Error(Join(path, "prefab"), "no template named " + (prefab->is_string() ? "\"" + prefab->get<std::string>() + "\"" : std::string("(not a string)")));
            return nullptr;
        }
        object = scene.Instantiate(*templates.at(prefab->get<std::string>()), parent);
    } else {
        object = scene.CreateObject(name->get<std::string>(), parent);
    }
    object->name = name->get<std::string>();
    if (!root) {
        root = object;
    }
    paths[object] = path;

    if (auto tag = entry.find("tag"); tag != entry.end()) {
        if (tag->is_string()) {
            object->tag = tag->get<std::string>();
        } else {
            Error(Join(path, "tag"), std::string("expected a string, found ") + KindOf(*tag));
        }
    }
    if (auto layer = entry.find("layer"); layer != entry.end()) {
        if (layer->is_string() && layers.count(layer->get<std::string>())) {
            object->layer = layers.at(layer->get<std::string>());
        } else if (layer->is_number_integer() && layer->get<int64_t>() >= 0 && layer->get<int64_t>() < 32) {
            object->layer = int(layer->get<int64_t>());
        } else {
            Error(Join(path, "layer"), "expected a layer name from /layers or a number from 0 to 31");
        }
    }
    if (auto active = entry.find("active"); active != entry.end()) {
        if (active->is_boolean()) {
            object->SetActive(active->get<bool>());
        } else {
            Error(Join(path, "active"), std::string("expected a boolean, found ") + KindOf(*active));
        }
    }
    if (auto position = entry.find("position"); position != entry.end()) {
        if (!ReadVec3(*position, object->transform.localPosition)) {
            Error(Join(path, "position"), "expected an array of 2 or 3 finite numbers");
        }
    }
    if (auto rotation = entry.find("rotation"); rotation != entry.end()) {
        glm::vec3 euler(0.0f);
        if (ReadVec3(*rotation, euler)) {
            object->transform.localRotation = EulerDegrees(euler);
        } else {
            Error(Join(path, "rotation"), "expected Euler angles in degrees: an array of 3 finite numbers");
        }
    }
    if (auto scale = entry.find("scale"); scale != entry.end()) {
        if (scale->is_number() && std::isfinite(scale->get<double>())) {
            object->transform.localScale = glm::vec3(float(scale->get<double>()));
        } else if (!ReadVec3(*scale, object->transform.localScale)) {
            Error(Join(path, "scale"), "expected a number or an array of 3 finite numbers");
        }
    }

    if (auto components = entry.find("components"); components != entry.end()) {
        if (!components->is_array()) {
            Error(Join(path, "components"), std::string("expected an array, found ") + KindOf(*components));
        } else {
            for (size_t i = 0; i < components->size(); ++i) {
                const json& c = (*components)[i];
                const std::string cpath = Join(Join(path, "components"), i);
                // The class is named by "type", or by "component" for a class that has a field of its
                // own called "type" (a shooter's kind).
                const char* classKey = c.is_object() && c.contains("component") ? "component" : "type";
                if (!c.is_object() || !c.contains(classKey) || !c[classKey].is_string()) {
                    Error(cpath, "expected a component: an object with a \"type\"");
                    continue;
                }
                const std::string typeName = c[classKey].get<std::string>();
                const ComponentRegistry::Entry* type = ComponentRegistry::Find(typeName);
                if (!type) {
                    Error(Join(cpath, classKey), "unknown component \"" + typeName + "\"");
                    continue;
                }
                // On a template instance, an entry of a type the template already has changes that
                // component; any other entry adds one.
                Component* target = nullptr;
                if (entry.contains("prefab")) {
                    for (const auto& existing : object->Components()) {
                        if (typeName == existing->TypeName()) {
                            target = existing.get();
                            break;
                        }
                    }
                }
                if (!target) {
                    target = object->AddComponent(type->factory());
                }
                ReadComponent(*target, c, cpath, root, inTemplate, *type);
            }
        }
    }

    if (auto children = entry.find("objects"); children != entry.end()) {
        if (!children->is_array()) {
            Error(Join(path, "objects"), std::string("expected an array, found ") + KindOf(*children));
        } else {
            for (size_t i = 0; i < children->size(); ++i) {
                BuildObject((*children)[i], Join(Join(path, "objects"), i), object, root, inTemplate);
            }
        }
    }
    return object;
}

Object* Builder::ResolvePath(const std::string& target, Object* root) const
{
    if (target == "." || target.empty()) {
        return root;
    }
    if (target.front() == '/') {
        return scene.FindByPath(target);
    }
    return root ? root->transform.Find(target) : nullptr;
}

void Builder::ResolvePending(size_t from)
{
    for (size_t i = from; i < pending.size(); ++i) {
        const PendingRef& p = pending[i];
        Object* found = nullptr;
        if (p.kind == RefKind::Template) {
            auto it = templates.find(p.target);
            if (it == templates.end()) {
                Error(p.jsonPath, "no template named \"" + p.target + "\"");
                continue;
            }
            found = it->second;
        } else {
            if (p.inTemplate && !p.target.empty() && p.target.front() == '/') {
                Error(p.jsonPath, "a template may only refer to its own parts (relative paths) and to templates");
                continue;
            }
            found = ResolvePath(p.target, p.root);
            if (!found) {
                Error(p.jsonPath, "no object at path \"" + p.target + "\"");
                continue;
            }
        }
        switch (p.slot) {
        case PendingRef::Slot::Object:
            *p.object = found;
            break;
        case PendingRef::Slot::ListItem:
            (*p.list)[p.index] = found;
            break;
        case PendingRef::Slot::Component: {
            Component* match = nullptr;
            for (const auto& c : found->Components()) {
                if (p.matches(*c)) {
                    match = c.get();
                    break;
                }
            }
            if (!match) {
                Error(p.jsonPath, "the object at \"" + p.target + "\" has no " + p.typeName + " component");
                continue;
            }
            *p.handle = match->GetHandle();
            break;
        }
        }
    }
}

bool Builder::Run()
{
    const size_t errorsBefore = errors.size();
    if (auto l = doc.find("layers"); l != doc.end()) {
        if (!l->is_object()) {
            Error("/layers", "expected an object of layer names to numbers");
        } else {
            for (auto it = l->begin(); it != l->end(); ++it) {
                if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 31) {
                    Error(Join("/layers", it.key()), "expected a layer number from 0 to 31");
                } else {
                    layers[it.key()] = int(it->get<int64_t>());
                }
            }
        }
    }
    layers.emplace("Default", 0);

    auto section = [&](const char* key) -> const json* {
        auto it = doc.find(key);
        if (it == doc.end()) {
            return nullptr;
        }
        if (!it->is_array()) {
            Error(std::string("/") + key, std::string("expected an array, found ") + KindOf(*it));
            return nullptr;
        }
        return &*it;
    };

    // Templates first, complete with their references, so that instances clone finished templates.
    if (const json* list = section("templates")) {
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string path = Join("/templates", i);
            Object* t = BuildObject((*list)[i], path, nullptr, nullptr, true);
            if (!t) {
                continue;
            }
            t->MarkTemplate();
            if (templates.count(t->name)) {
                Error(Join(path, "name"), "a second template named \"" + t->name + "\"");
            }
            templates[t->name] = t;
        }
    }
    ResolvePending(0);
    const size_t sceneRefs = pending.size();
    for (const char* key : {"objects", "levels"}) {
        if (const json* list = section(key)) {
            for (size_t i = 0; i < list->size(); ++i) {
                BuildObject((*list)[i], Join(std::string("/") + key, i), nullptr, nullptr, false);
            }
        }
    }
    ResolvePending(sceneRefs);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        static const char* kSections[] = {"layers", "materials", "templates", "objects", "levels"};
        if (std::find(std::begin(kSections), std::end(kSections), it.key()) == std::end(kSections)) {
            Error(Join("", it.key()), "unknown section of the scene file");
        }
    }
    for (Component* c : loaded) {
        c->OnLoaded();
    }
    if (checks && errors.size() == errorsBefore) {
        ContentCheck check(scene, paths, errors, file);
        for (const auto& rule : Checks()) {
            rule(check);
        }
    }
    return errors.size() == errorsBefore;
}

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
        json list = json::array();
        for (const auto& r : refs) {
            list.push_back(Describe(r));
        }
        out[n] = list;
    }
    void VisitComponent(const char* n, ComponentRefSlot slot) override
    {
        auto* c = dynamic_cast<Component*>(Item::Resolve(slot.handle));
        out[n] = c ? json(c->GetObject().name) : json(nullptr);
    }
};

}  // namespace

std::string ContentCheck::PathOf(const Object* object) const
{
    auto it = paths.find(object);
    return it == paths.end() ? std::string("") : it->second;
}

std::string ContentCheck::PathOf(const Component& component) const
{
    const Object& object = component.GetObject();
    const auto& list = object.Components();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &component) {
            return PathOf(&object) + "/components/" + std::to_string(i);
        }
    }
    return PathOf(&object);
}

void ContentCheck::Error(const std::string& jsonPath, const std::string& message) const
{
    errors.push_back(file + ": " + jsonPath + ": " + message);
}

void SceneContent::AddCheck(Check check) { Checks().push_back(std::move(check)); }

std::string SceneContent::DefaultPath()
{
    // Prefer the short relative name when run from the checkout, so messages read content/scene.json.
    if (std::filesystem::exists("content/scene.json")) {
        return "content/scene.json";
    }
    return std::string(BF_CONTENT_DIR) + "/scene.json";
}

std::shared_ptr<SceneContent> SceneContent::Load(const std::string& file, std::vector<std::string>& errors, bool checks)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(file + ": cannot be read");
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(file, text.str(), errors, checks);
}

std::shared_ptr<SceneContent> SceneContent::Parse(const std::string& displayName, const std::string& text,
                                                  std::vector<std::string>& errors, bool checks)
{
    auto content = std::make_shared<SceneContent>();
    content->fileName = displayName;
    content->checks = checks;
    try {
        content->json = json::parse(text);
    } catch (const json::parse_error& e) {
        errors.push_back(displayName + ": not valid JSON (byte " + std::to_string(e.byte) + "): " + e.what());
        return nullptr;
    }
    if (!content->json.is_object()) {
        errors.push_back(displayName + ": /: expected an object with templates, objects and levels");
        return nullptr;
    }
    const size_t before = errors.size();
    if (auto m = content->json.find("materials"); m != content->json.end()) {
        if (!m->is_object()) {
            errors.push_back(displayName + ": /materials: expected an object of material names");
        } else {
            for (auto it = m->begin(); it != m->end(); ++it) {
                const std::string path = "/materials/" + Escape(it.key());
                auto material = std::make_shared<Material>();
                material->name = it.key();
                if (!it->is_object()) {
                    errors.push_back(displayName + ": " + path + ": expected an object with a colour");
                    continue;
                }
                for (auto f = it->begin(); f != it->end(); ++f) {
                    if (f.key() == "color") {
                        if (!ReadColor(*f, material->color)) {
                            errors.push_back(displayName + ": " + path + "/color: expected a colour");
                        }
                    } else if (f.key() == "glow") {
                        if (f->is_number() && f->get<double>() >= 0.0 && f->get<double>() < 100.0) {
                            material->glow = float(f->get<double>());
                        } else {
                            errors.push_back(displayName + ": " + path + "/glow: expected a number from 0");
                        }
                    } else {
                        errors.push_back(displayName + ": " + path + "/" + Escape(f.key()) + ": unknown field of a material");
                    }
                }
                content->materials[it.key()] = material;
            }
        }
    }
    if (errors.size() != before) {
        return nullptr;
    }
    // A trial build in a scene of its own finds every fault that a real build would meet.
    Scene trial;
    trial.BeginBuild();
    Builder builder(trial, content->json, content->fileName, content->materials, errors, checks);
    const bool ok = builder.Run();
    // The trial scene is dropped unwoken: no hook of any behaviour runs for a check.
    return ok ? content : nullptr;
}

bool SceneContent::Instantiate(Scene& scene, std::vector<std::string>* errors) const
{
    std::vector<std::string> local;
    Builder builder(scene, json, fileName, materials, errors ? *errors : local, checks);
    return builder.Run();
}

int SceneContent::LevelCount() const
{
    auto it = json.find("levels");
    return it != json.end() && it->is_array() ? int(it->size()) : 0;
}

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
        if (Object* o = child.Get()) {
            children.push_back(DumpObject(*o));
        }
    }
    out["objects"] = children;
    return out;
}

}  // namespace bf
