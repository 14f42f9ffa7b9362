#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Ref.h"

namespace bf {

class Object;
class Component;
class Material;
struct ComponentType;

// One name/value pair of an enumeration, for loading and dumping enumerations by name.
struct EnumEntry {
    const char* name;
    int32_t value;
};

// Specialise for each enumeration a behaviour authors: `static std::span<const EnumEntry> Entries();`
template <class E>
struct EnumTraits;

enum class RefKind { Object, Template };

// A component reference seen without its type: the loader resolves it by the declared type name.
struct ComponentRefSlot {
    Handle& handle;
    const char* typeName;
    bool (*matches)(const Component&);
};

// A behaviour lists its authored fields once, in declared order, by calling the visitor on each.
// The same list loads them from content, copies references when cloning and dumps them for debugging.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void VisitBool(const char* name, bool& value) = 0;
    virtual void VisitInt(const char* name, int32_t& value) = 0;
    virtual void VisitFloat(const char* name, float& value) = 0;
    virtual void VisitString(const char* name, std::string& value) = 0;
    virtual void VisitVec3(const char* name, glm::vec3& value) = 0;
    virtual void VisitColor(const char* name, glm::vec4& value) = 0;
    virtual void VisitEnum(const char* name, int32_t& value, std::span<const EnumEntry> entries) = 0;
    virtual void VisitLayerMask(const char* name, uint32_t& mask) = 0;
    virtual void VisitMaterial(const char* name, std::shared_ptr<Material>& material) = 0;
    virtual void VisitObject(const char* name, Ref<Object>& ref, RefKind kind) = 0;
    virtual void VisitObjectList(const char* name, std::vector<Ref<Object>>& refs, RefKind kind) = 0;
    virtual void VisitComponent(const char* name, ComponentRefSlot slot) = 0;
    // A string that must never be shown: loaded like any string, never written out in clear.
    virtual void VisitSecret(const char* name, std::string& value) { VisitString(name, value); }

    void operator()(const char* name, bool& v) { VisitBool(name, v); }
    void operator()(const char* name, int32_t& v) { VisitInt(name, v); }
    void operator()(const char* name, float& v) { VisitFloat(name, v); }
    void operator()(const char* name, std::string& v) { VisitString(name, v); }
    void operator()(const char* name, glm::vec3& v) { VisitVec3(name, v); }
    void operator()(const char* name, glm::vec4& v) { VisitColor(name, v); }
    void operator()(const char* name, std::shared_ptr<Material>& v) { VisitMaterial(name, v); }
    void operator()(const char* name, Ref<Object>& v) { VisitObject(name, v, RefKind::Object); }
    void operator()(const char* name, std::vector<Ref<Object>>& v) { VisitObjectList(name, v, RefKind::Object); }

    // A reference to a template (a prefab), named by the template's name in content.
    void Template(const char* name, Ref<Object>& v) { VisitObject(name, v, RefKind::Template); }
    void Templates(const char* name, std::vector<Ref<Object>>& v) { VisitObjectList(name, v, RefKind::Template); }
    void LayerMask(const char* name, uint32_t& mask) { VisitLayerMask(name, mask); }
    void Secret(const char* name, std::string& value) { VisitSecret(name, value); }

    template <class E>
        requires std::is_enum_v<E>
    void operator()(const char* name, E& v)
    {
        static_assert(sizeof(E) == sizeof(int32_t), "enumerations are stored as 32-bit integers");
        VisitEnum(name, reinterpret_cast<int32_t&>(v), EnumTraits<E>::Entries());
    }

    // Object is left out first: it is incomplete here, and asking is_base_of about it is undefined
    // (clang refuses it) even though the Ref<Object> overload above is the one chosen.
    template <class T>
        requires(!std::is_same_v<T, Object> && std::is_base_of_v<Component, T>)
    void operator()(const char* name, Ref<T>& v)
    {
        // Ref<T> is a single handle whatever T is, so the slot can write it in place.
        Handle& handle = *reinterpret_cast<Handle*>(&v);
        VisitComponent(name, ComponentRefSlot{handle, T::kTypeName,
                                              [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }});
    }
};

}  // namespace bf
