#pragma once

namespace bf {

// Distances in world units unless a field says cells. The defaults suit platforms 2 units high reached
// by a ramp: a platform's side is a wall, a ramp of up to 45 degrees is walked.
struct NavMeshSettings {
    float cellSize = 0.2f;               // horizontal voxel size
    float cellHeight = 0.1f;             // vertical voxel size
    float agentRadius = 0.5f;            // the mesh keeps this far from walls and drops
    float agentHeight = 2.0f;            // clearance needed above a floor
    float agentMaxClimb = 0.4f;          // highest step walked up or down
    float agentMaxSlopeDegrees = 45.0f;
    float regionMinSize = 8.0f;          // cells, side of a square: smaller isolated areas are dropped
    float regionMergeSize = 20.0f;       // cells, side of a square: smaller areas merge into neighbours
    float edgeMaxLength = 12.0f;
    float edgeMaxErrorCells = 1.3f;      // how far a simplified border may stray from the voxels
    float detailSampleCells = 6.0f;      // spacing of height samples on the detail mesh, at least 1
    float detailMaxErrorCells = 1.0f;    // in cell heights
};

}  // namespace bf
