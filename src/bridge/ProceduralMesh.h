#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Behaviour.h"
#include "platform/render/Mesh.h"

namespace bf {

class GameManager;
class Point;

// One piece of the visible bridge: a deck quad, the pair of side walls of a segment, or an end face.
// Vertices are the markers' world positions stored as the mesh's own coordinates, so the object must
// keep the identity placement.
class ProceduralMesh final : public BehaviourOf<ProceduralMesh> {
public:
    static constexpr const char* kTypeName = "ProceduralMesh";

    std::shared_ptr<Mesh> mesh;         // this object's own mesh instance, taken at creation
    std::vector<glm::vec3> vertices;    // as last built
    std::vector<int32_t> triangles;     // as last built, three indices per triangle
    Ref<GameManager> manager;           // the controller that last asked for a build
    float meshDepth = 0.5f;             // world units below the markers, along world y
    bool isDrawn = false;
    bool isMeshDataFilled = false;

    void Fields(FieldVisitor& v) override { v("meshDepth", meshDepth); }

    void Awake() override;
    // A clone must not write into the original's mesh before it has taken its own.
    std::unique_ptr<Component> Clone() const override;

    void DrawFace(Point& point1, GameManager& gameManager);
    void DrawMesh(Point& point1, Point& point2, GameManager& gameManager);
    void DrawMesh2(Point& point1, Point& point2, GameManager& gameManager);

private:
    void CreateMesh();
};

}  // namespace bf
