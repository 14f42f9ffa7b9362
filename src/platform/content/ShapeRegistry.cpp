/*
 * Keeps one process-wide list of shape names with their builder functions, and runs a builder on
 * JSON parameters. Make and Check both go through RunBuilder, so both apply the same tests; they
 * differ in the MeshBuilder they hand it, and only Make goes on to build a mesh.
 */
#include "platform/content/ShapeRegistry.h"

#include <utility>

#include "platform/content/ShapeParams.h"
#include "platform/render/MeshBuilder.h"

namespace bf {
namespace {

std::vector<std::pair<std::string, ShapeRegistry::Build>>& Entries()
{
    // Constructed on the first call, so a Register that runs during static initialisation still
    // finds a list.
    static std::vector<std::pair<std::string, ShapeRegistry::Build>> entries;
    return entries;
}

}  // namespace

void ShapeRegistry::Register(const std::string& name, Build build)
{
    for (auto& entry : Entries()) {
        if (entry.first == name) {
            entry.second = build;
            return;
        }
    }
    Entries().emplace_back(name, build);
}

std::vector<std::string> ShapeRegistry::Names()
{
    std::vector<std::string> names;
    for (const auto& entry : Entries()) {
        names.push_back(entry.first);
    }
    return names;
}

namespace {

// Runs the shape's builder into b; the tint and offset come back for Build.
Result<void> RunBuilder(const std::string& name, const nlohmann::json& params, MeshBuilder& b, glm::vec4& tint,
                        glm::vec3& offset)
{
    // Null passes as well as an object; an array, number or string stops here.
    if (!params.is_null() && !params.is_object()) {
        return Error{"", "", "expected an object of shape parameters"};
    }
    for (const auto& [shapeName, build] : Entries()) {
        if (shapeName != name) {
            continue;
        }
        ShapeParams p(params);
        // Read here for every shape, so no builder has to deal with these two keys.
        tint = p.Color("color", glm::vec4(1.0f));
        offset = p.Vector("offset", glm::vec3(0.0f));
        build(b, p);
        p.RejectUnknown();
        // Tested before the triangle count, so that a bad parameter is reported by its own fault
        // and not as an empty mesh.
        if (!p.Ok()) {
            return p.Fault();
        }
        if (b.TriangleCount() == 0) {
            return Error{"", "", "the parameters give an empty mesh"};
        }
        return {};
    }
    return Error{"", "", "unknown shape \"" + name + "\""};
}

}  // namespace

Result<std::shared_ptr<Mesh>> ShapeRegistry::Make(const std::string& name, const nlohmann::json& params)
{
    MeshBuilder b;
    glm::vec4 tint;
    glm::vec3 offset;
    // Both are uninitialised until RunBuilder has found the shape, so they are read only after it
    // succeeds.
    if (Result<void> ran = RunBuilder(name, params, b, tint, offset); !ran) {
        return ran.GetErrors();
    }
    return b.Build(tint, offset, false);
}

Result<void> ShapeRegistry::Check(const std::string& name, const nlohmann::json& params)
{
    MeshBuilder b = MeshBuilder::CountingOnly();
    glm::vec4 tint;
    glm::vec3 offset;
    return RunBuilder(name, params, b, tint, offset);
}

}  // namespace bf
