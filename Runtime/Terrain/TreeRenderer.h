#pragma once

// The drawing of one terrain's trees for one camera. So far: the distance limits a frame works
// with and the near trees' cross-fade into their billboards.

// The limits of one frame: trees nearer than the mesh limit are meshes, those up to the tree
// distance billboards, and the rest are not drawn. All tests compare squared horizontal distances.
struct TreeDrawDistances
{
    float treeDistance = 0.0f;
    float billboardDistance = 0.0f;
    float crossFadeLength = 0.0f;
    float meshLimit = 0.0f;
    float squaredMeshLimit = 0.0f;
    float squaredTreeDistance = 0.0f;
};

// Without imposters there are no billboards: meshes are drawn up to the billboard distance and
// nothing beyond, with no cross-fade. With them the billboard distance is at most the tree
// distance and the cross-fade fits between the two.
TreeDrawDistances CalculateTreeDrawDistances(float treeDistance, float billboardDistance, float crossFadeLength,
                                             bool impostersSupported);

// How far a near tree has faded in as a mesh: 1 up to the billboard distance, falling smoothly to
// 0 at the mesh limit.
float CalculateTreeCrossFade(const TreeDrawDistances& distances, float squaredDistance);
