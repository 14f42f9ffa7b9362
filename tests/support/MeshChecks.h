#pragma once
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/content/ShapeRegistry.h"
#include "platform/render/Mesh.h"

namespace bf::meshcheck {

struct Bounds {
    glm::vec3 min{1e30f};
    glm::vec3 max{-1e30f};
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
};

inline Bounds BoundsOf(const Mesh& mesh)
{
    Bounds b;
    for (const glm::vec3& v : mesh.vertices) {
        b.min = glm::min(b.min, v);
        b.max = glm::max(b.max, v);
    }
    return b;
}

// Six times the volume enclosed by a closed mesh: positive when every face's cross(b - a, c - a)
// points outwards, which is the clockwise-front rule of the renderer.
inline double SignedVolume(const Mesh& mesh)
{
    double sum = 0.0;
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const glm::dvec3 a = mesh.vertices[mesh.triangles[t]];
        const glm::dvec3 b = mesh.vertices[mesh.triangles[t + 1]];
        const glm::dvec3 c = mesh.vertices[mesh.triangles[t + 2]];
        sum += glm::dot(a, glm::cross(b, c));
    }
    return sum / 6.0;
}

inline glm::vec3 FaceNormal(const Mesh& mesh, size_t t)
{
    const glm::vec3 a = mesh.vertices[mesh.triangles[t]];
    const glm::vec3 b = mesh.vertices[mesh.triangles[t + 1]];
    const glm::vec3 c = mesh.vertices[mesh.triangles[t + 2]];
    return glm::cross(b - a, c - a);
}

// A shape that must build; a failure is reported with its error.
inline std::shared_ptr<Mesh> Make(const std::string& name, const nlohmann::json& params = nlohmann::json::object())
{
    auto mesh = ShapeRegistry::Make(name, params);
    EXPECT_TRUE(mesh) << name << ": " << mesh.ErrorText();
    return mesh ? *mesh : nullptr;
}

// The error text of a shape that must not build.
inline std::string Refusal(const std::string& name, const nlohmann::json& params)
{
    auto mesh = ShapeRegistry::Make(name, params);
    EXPECT_FALSE(mesh) << name << " " << params.dump() << " built";
    return mesh.ErrorText();
}

// Indices in range, a normal of unit length per vertex, colours (if any) one per vertex and in 0..1.
inline void ExpectWellFormed(const Mesh& mesh)
{
    ASSERT_GT(mesh.vertices.size(), 0u);
    ASSERT_GT(mesh.triangles.size(), 0u);
    ASSERT_EQ(mesh.triangles.size() % 3, 0u);
    ASSERT_EQ(mesh.normals.size(), mesh.vertices.size());
    ASSERT_TRUE(mesh.colors.empty() || mesh.colors.size() == mesh.vertices.size());
    for (int index : mesh.triangles) {
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int>(mesh.vertices.size()));
    }
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        ASSERT_TRUE(std::isfinite(mesh.vertices[i].x) && std::isfinite(mesh.vertices[i].y) &&
                    std::isfinite(mesh.vertices[i].z));
        ASSERT_NEAR(glm::length(mesh.normals[i]), 1.0f, 1e-3f);
    }
    for (const glm::vec4& c : mesh.colors) {
        ASSERT_TRUE(glm::all(glm::greaterThanEqual(c, glm::vec4(0.0f))) &&
                    glm::all(glm::lessThanEqual(c, glm::vec4(1.0f))));
    }
    // The renderer culls by winding and lights by normal: if the two disagree a face is either
    // invisible or lit from behind.
    for (size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const glm::vec3 n =
            mesh.normals[mesh.triangles[t]] + mesh.normals[mesh.triangles[t + 1]] + mesh.normals[mesh.triangles[t + 2]];
        ASSERT_GT(glm::dot(FaceNormal(mesh, t), n), 0.0f) << "triangle " << t / 3;
    }
}

// Every face of a convex shape faces away from its centre.
inline void ExpectFacingOut(const Mesh& mesh)
{
    const glm::vec3 center = BoundsOf(mesh).Center();
    for (size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const glm::vec3 a = mesh.vertices[mesh.triangles[t]];
        const glm::vec3 b = mesh.vertices[mesh.triangles[t + 1]];
        const glm::vec3 c = mesh.vertices[mesh.triangles[t + 2]];
        ASSERT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - center), 0.0f) << "triangle " << t / 3;
    }
}

}  // namespace bf::meshcheck
