#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/FieldVisitor.h"

namespace bf {

class SceneBuilder;
struct PendingRef;

// Reads a component's authored fields from its content entry, through the same field list that clones
// and dumps it. References are left pending for the builder to resolve once everything is built.
//
// The value readers are the content's one way of reading a vector and a colour: fields, object
// transforms, materials and shape parameters all accept the same forms.
class FieldReader final : public FieldVisitor {
public:
    // An array of 2 or 3 numbers, each within ±maxMagnitude; z is 0 when there are 2.
    static bool ReadVector(const nlohmann::json& value, glm::vec3& out, double maxMagnitude);
    static constexpr const char* kExpectedVector = "expected an array of 2 or 3 numbers from -1000000 to 1000000";
    // "#rrggbb", "#rrggbbaa" or an array of 3 or 4 numbers from 0 to 1; alpha is 1 when not given.
    static bool ReadColor(const nlohmann::json& value, glm::vec4& out);
    static constexpr const char* kExpectedColor =
        "expected a colour: \"#rrggbb\", \"#rrggbbaa\" or an array of 3 or 4 numbers from 0 to 1";

    FieldReader(SceneBuilder& builder, const nlohmann::json& entry, const std::string& path, Object* root,
                bool inTemplate)
        : b(builder), entry(entry), path(path), root(root), inTemplate(inTemplate)
    {
    }

    // The keys the field list asked for; any other key of the entry is not a field.
    std::vector<std::string> consumed;

    void VisitBool(const char* name, bool& value) override;
    void VisitInt(const char* name, int32_t& value) override;
    void VisitFloat(const char* name, float& value) override;
    void VisitString(const char* name, std::string& value) override;
    void VisitVec3(const char* name, glm::vec3& value) override;
    void VisitColor(const char* name, glm::vec4& value) override;
    void VisitEnum(const char* name, int32_t& value, std::span<const EnumEntry> entries) override;
    void VisitLayerMask(const char* name, uint32_t& mask) override;
    void VisitMaterial(const char* name, std::shared_ptr<Material>& material) override;
    void VisitObject(const char* name, Ref<Object>& ref, RefKind kind) override;
    void VisitObjectList(const char* name, std::vector<Ref<Object>>& refs, RefKind kind) override;
    void VisitComponent(const char* name, ComponentRefSlot slot) override;
    void VisitSecret(const char* name, std::string& value) override;

private:
    const nlohmann::json* Take(const char* name);
    std::string At(const char* name) const;
    PendingRef Base(RefKind kind, const nlohmann::json& j, const std::string& where) const;

    SceneBuilder& b;
    const nlohmann::json& entry;
    const std::string& path;
    Object* root;
    bool inTemplate;
};

}  // namespace bf
