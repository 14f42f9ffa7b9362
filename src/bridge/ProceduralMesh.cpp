/*
 * Builds the pieces of the bridge as small meshes from the world positions of the points' edge
 * markers. Each build fills the vertices, copies a matching index table, marks the piece as drawn
 * and ends in CreateMesh, which puts both arrays into the mesh taken in Awake. The controller
 * reads isDrawn to build deck and wall pieces once, while it redraws the front face every frame.
 */
#include "bridge/ProceduralMesh.h"

#include <iterator>

#include "bridge/Point.h"
#include "flow/GameManager.h"
#include "platform/core/Object.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"

namespace bf {
namespace {

// Index tables; each build copies one into a fresh array.
constexpr int32_t kFaceTriangles[] = {0, 3, 2, 0, 1, 3};
// Deck corners run left, right, left, right from point1 to point2; both triangles share the
// diagonal between indices 1 and 2.
constexpr int32_t kDeckTriangles[] = {2, 1, 3, 1, 2, 0};
// Indices 0 to 3 are the left wall, 4 to 7 the right, which is wound the opposite way so that the
// two face apart.
constexpr int32_t kWallTriangles[] = {2, 1, 3, 1, 2, 0, 7, 5, 6, 4, 6, 5};

template <size_t N>
std::vector<int32_t> Table(const int32_t (&table)[N])
{
    return std::vector<int32_t>(std::begin(table), std::end(table));
}

glm::vec3 Lowered(glm::vec3 p, float depth) { return glm::vec3(p.x, p.y - depth, p.z); }

glm::vec3 LeftOf(const Point& p) { return p.leftPoint->transform.GetPosition(); }
glm::vec3 RightOf(const Point& p) { return p.rightPoint->transform.GetPosition(); }

}  // namespace

void ProceduralMesh::Awake()
{
    MeshFilter* filter = GetObject().GetComponent<MeshFilter>();
    filter->GetMesh();  // makes the instance this object's own
    mesh = filter->SharedMesh();
}

std::unique_ptr<Component> ProceduralMesh::Clone() const
{
    auto copy = std::make_unique<ProceduralMesh>(*this);
    copy->mesh = nullptr;
    return copy;
}

void ProceduralMesh::DrawFace(Point& point1, GameManager& gameManager)
{
    manager = &gameManager;
    GetObject().GetComponent<Renderer>()->material = gameManager.frontFaceMaterial;
    const glm::vec3 l = LeftOf(point1);
    const glm::vec3 r = RightOf(point1);
    vertices = {l, r, Lowered(l, meshDepth), Lowered(r, meshDepth)};
    triangles = Table(kFaceTriangles);
    isDrawn = true;
    isMeshDataFilled = true;
    CreateMesh();
}

void ProceduralMesh::DrawMesh(Point& point1, Point& point2, GameManager& gameManager)
{
    // No material is assigned here, so the deck keeps the one its object already has.
    manager = &gameManager;
    vertices = {LeftOf(point1), RightOf(point1), LeftOf(point2), RightOf(point2)};
    triangles = Table(kDeckTriangles);
    isDrawn = true;
    isMeshDataFilled = true;
    CreateMesh();
}

void ProceduralMesh::DrawMesh2(Point& point1, Point& point2, GameManager& gameManager)
{
    manager = &gameManager;
    GetObject().GetComponent<Renderer>()->material = gameManager.sideWallMaterial;
    const glm::vec3 l1 = LeftOf(point1);
    const glm::vec3 r1 = RightOf(point1);
    const glm::vec3 l2 = LeftOf(point2);
    const glm::vec3 r2 = RightOf(point2);
    vertices = {l1, l2, Lowered(l1, meshDepth), Lowered(l2, meshDepth),
                r1, r2, Lowered(r1, meshDepth), Lowered(r2, meshDepth)};
    triangles = Table(kWallTriangles);
    isDrawn = true;
    isMeshDataFilled = true;
    CreateMesh();
}

// Needs Awake to have set mesh, which a fresh clone holds as null.
void ProceduralMesh::CreateMesh()
{
    mesh->Clear();
    mesh->SetVertices(vertices);
    mesh->SetTriangles(std::vector<int>(triangles.begin(), triangles.end()));
}

}  // namespace bf
