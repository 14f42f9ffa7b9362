/*
 * Moves one component entry's JSON into the component's fields, one Visit call per field, and
 * reports faults to the builder under the field's path. Each call fetches its key through Take;
 * when the key is absent the field keeps the value it had. Layer and material names are looked up
 * at once, so the builder's tables must be filled first. Object and component references are only
 * queued in the builder's pending list, with pointers to the fields to fill, so those fields must
 * stay at the same address until the list is resolved.
 */
#include "platform/content/FieldReader.h"

#include <cmath>
#include <limits>

#include "platform/content/ContentLimits.h"
#include "platform/content/JsonPath.h"
#include "platform/content/SceneBuilder.h"
#include "platform/render/Material.h"

namespace bf {

// Collects into a local and writes out only on success, so a fault at the last number leaves the
// caller's vector untouched. [3, 4] gives (3, 4, 0).
bool FieldReader::ReadVector(const nlohmann::json& j, glm::vec3& out, double maxMagnitude)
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
        // Written as a negated <= so that a NaN is refused too. The test is on the double, before
        // narrowing to float could round it.
        if (!(std::abs(d) <= maxMagnitude)) {
            return false;
        }
        v[int(i)] = float(d);
    }
    out = v;
    return true;
}

// Like ReadVector, leaves out untouched unless the whole value is accepted.
bool FieldReader::ReadColor(const nlohmann::json& j, glm::vec4& out)
{
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // Hex digits only: strtol alone would also take a sign or a space ("#-1-1-1").
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
            s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
            return false;
        }
        glm::vec4 c(1.0f);
        // Each pass takes two digits starting at 1 + 2i. "#ff8000" has 7 characters, so i runs
        // from 0 to 2 and gives 255, 128 and 0, or about (1, 0.502, 0); alpha keeps its 1. With 9
        // characters a fourth pass reads alpha.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            c[int(i)] = float(std::stoul(s.substr(1 + i * 2, 2), nullptr, 16)) / 255.0f;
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

const nlohmann::json* FieldReader::Take(const char* name)
{
    // Recorded even when the entry lacks the key: the list tells which names are fields, not which
    // were given.
    consumed.emplace_back(name);
    auto it = entry.find(name);
    return it == entry.end() ? nullptr : &*it;
}

std::string FieldReader::At(const char* name) const { return JoinPath(path, name); }

void FieldReader::VisitBool(const char* name, bool& value)
{
    if (const nlohmann::json* j = Take(name)) {
        if (j->is_boolean()) {
            value = j->get<bool>();
        } else {
            b.Error(At(name), std::string("expected a boolean, found ") + KindOf(*j));
        }
    }
}

void FieldReader::VisitInt(const char* name, int32_t& value)
{
    if (const nlohmann::json* j = Take(name)) {
        // The bound fits well inside int32_t, so the cast below can't lose anything.
        constexpr int64_t kBound = int64_t(ContentLimits::kMaxFieldMagnitude);
        if (j->is_number_integer() && j->get<int64_t>() >= -kBound && j->get<int64_t>() <= kBound) {
            value = int32_t(j->get<int64_t>());
        } else if (j->is_number_integer()) {
            // The bound is spelled out here, in VisitFloat's message and in kExpectedVector, so a
            // change to kMaxFieldMagnitude must be carried into all three.
            b.Error(At(name), "expected an integer from -1000000 to 1000000");
        } else {
            b.Error(At(name), std::string("expected an integer, found ") + KindOf(*j));
        }
    }
}

void FieldReader::VisitFloat(const char* name, float& value)
{
    if (const nlohmann::json* j = Take(name)) {
        // Whole numbers count as numbers here, so 2 is accepted as well as 2.0, while VisitInt
        // refuses 2.0.
        if (j->is_number() && std::abs(j->get<double>()) <= ContentLimits::kMaxFieldMagnitude) {
            value = float(j->get<double>());
        } else if (j->is_number()) {
            b.Error(At(name), "expected a number from -1000000 to 1000000");
        } else {
            b.Error(At(name), std::string("expected a number, found ") + KindOf(*j));
        }
    }
}

void FieldReader::VisitString(const char* name, std::string& value)
{
    if (const nlohmann::json* j = Take(name)) {
        if (j->is_string()) {
            value = j->get<std::string>();
        } else {
            b.Error(At(name), std::string("expected a string, found ") + KindOf(*j));
        }
    }
}

void FieldReader::VisitVec3(const char* name, glm::vec3& value)
{
    if (const nlohmann::json* j = Take(name); j && !ReadVector(*j, value, ContentLimits::kMaxFieldMagnitude)) {
        b.Error(At(name), kExpectedVector);
    }
}

void FieldReader::VisitColor(const char* name, glm::vec4& value)
{
    if (const nlohmann::json* j = Take(name); j && !ReadColor(*j, value)) {
        b.Error(At(name), kExpectedColor);
    }
}

// Matches names exactly, including case, and stores the matching entry's value. The names gathered
// on the way matter only when none matches, when they form the list in the error.
void FieldReader::VisitEnum(const char* name, int32_t& value, std::span<const EnumEntry> entries)
{
    const nlohmann::json* j = Take(name);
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

void FieldReader::VisitLayerMask(const char* name, uint32_t& mask)
{
    const nlohmann::json* j = Take(name);
    if (!j) {
        return;
    }
    // A single name is treated as a list of one, so both forms share the loop.
    const nlohmann::json list = j->is_array() ? *j : nlohmann::json::array({*j});
    uint32_t bits = 0;
    for (const auto& item : list) {
        if (!item.is_string() || !b.layers.count(item.get<std::string>())) {
            b.Error(At(name), "expected a layer name or a list of layer names from /layers");
            return;
        }
        // Each name sets the bit at its layer's number: layers 0 and 3 give 1 + 8 = 9. A repeated
        // name changes nothing, and an empty list gives a mask of 0.
        bits |= 1u << b.layers.at(item.get<std::string>());
    }
    mask = bits;
}

void FieldReader::VisitMaterial(const char* name, std::shared_ptr<Material>& material)
{
    if (const nlohmann::json* j = Take(name)) {
        if (!j->is_string()) {
            b.Error(At(name), std::string("expected a material name, found ") + KindOf(*j));
        } else if (auto it = b.materials.find(j->get<std::string>()); it == b.materials.end()) {
            b.Error(At(name), "no material named \"" + j->get<std::string>() + "\" in /materials");
        } else {
            // Copies the shared pointer, so components naming the same material share one object,
            // and a change to it shows in all of them.
            material = it->second;
        }
    }
}

void FieldReader::VisitSecret(const char* name, std::string& value)
{
    VisitString(name, value);
    // Tests the field's final value, so a non-empty default is recorded as well when the entry
    // gives none.
    if (!value.empty()) {
        b.secrets.push_back(value);
    }
}

// Fills in what every kind of reference has in common; the caller adds the slot to be written. j
// must already be known to be a string, as get throws on another type.
PendingRef FieldReader::Base(RefKind kind, const nlohmann::json& j, const std::string& where) const
{
    PendingRef p;
    p.kind = kind;
    p.target = j.get<std::string>();
    p.root = root;
    p.inTemplate = inTemplate;
    p.jsonPath = where;
    return p;
}

void FieldReader::VisitObject(const char* name, Ref<Object>& ref, RefKind kind)
{
    // An explicit null is accepted and acts like an absent key: nothing is queued and the
    // reference stays as it was.
    const nlohmann::json* j = Take(name);
    if (!j || j->is_null()) {
        return;
    }
    if (!j->is_string()) {
        b.Error(At(name), std::string(kind == RefKind::Template ? "expected a template name" : "expected an object path") +
                              ", found " + KindOf(*j));
        return;
    }
    PendingRef p = Base(kind, *j, At(name));
    p.slot = PendingRef::Slot::Object;
    p.object = &ref;
    b.pending.push_back(p);
}

void FieldReader::VisitObjectList(const char* name, std::vector<Ref<Object>>& refs, RefKind kind)
{
    const nlohmann::json* j = Take(name);
    if (!j) {
        return;
    }
    if (!j->is_array()) {
        b.Error(At(name), std::string("expected an array, found ") + KindOf(*j));
        return;
    }
    // Sized in full before any item is queued, because each pending item is found again by list
    // and index. Null and faulty items keep an empty reference in their place, so later ones don't
    // shift: ["A", null, "B"] queues indexes 0 and 2 of a list of 3.
    refs.assign(j->size(), Ref<Object>());
    for (size_t i = 0; i < j->size(); ++i) {
        const nlohmann::json& item = (*j)[i];
        if (item.is_null()) {
            continue;
        }
        if (!item.is_string()) {
            b.Error(JoinPath(At(name), i), std::string("expected an object path, found ") + KindOf(item));
            // Carries on, so one pass reports every faulty item under its own index.
            continue;
        }
        PendingRef p = Base(kind, item, JoinPath(At(name), i));
        p.slot = PendingRef::Slot::ListItem;
        p.list = &refs;
        p.index = i;
        b.pending.push_back(p);
    }
}

void FieldReader::VisitComponent(const char* name, ComponentRefSlot slot)
{
    const nlohmann::json* j = Take(name);
    if (!j || j->is_null()) {
        return;
    }
    if (!j->is_string()) {
        b.Error(At(name), std::string("expected an object path, found ") + KindOf(*j));
        return;
    }
    PendingRef p = Base(RefKind::Object, *j, At(name));
    p.slot = PendingRef::Slot::Component;
    p.handle = &slot.handle;
    // The type name and match test travel with the reference, since the target's components aren't
    // examined here.
    p.typeName = slot.typeName;
    p.matches = slot.matches;
    b.pending.push_back(p);
}

}  // namespace bf
