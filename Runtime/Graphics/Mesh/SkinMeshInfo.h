#pragma once
// One skinning job's block: where the source vertices are and how they are laid out, where
// the deformed ones go, the influences and matrices for bone skinning and the weights for
// blend shapes. Filled on the main thread, read by one job at a time.
#include "Runtime/Jobs/JobFence.h"

#include <cstddef>
#include <cstdint>

class GfxBuffer;
class Matrix4x4f;
class ThreadSharedObject;
struct BlendShapeData;

struct SkinMeshInfo
{
    // Filled by the device when the block runs as a geometry job: laid out as the job data
    // record the device writes (GeometryJobData), so the sizes are size_t.
    void* outVertices = nullptr;
    void* outIndices = nullptr;
    size_t outVertexCount = 0;
    size_t outIndexCount = 0;

    int bonesPerVertex = 0;
    const void* compactSkin = nullptr;
    int boneCount = 0;
    const void* inVertices = nullptr;
    void* outVerticesCPU = nullptr;
    int inStride = 0;
    int outStride = 0;
    int normalOffset = 0;
    int tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    int vertexCount = 0;
    Matrix4x4f* cachedPose = nullptr;
    // One weight per channel, in channel order.
    float* blendshapeWeights = nullptr;
    int blendshapeCount = 0;
    const BlendShapeData* blendshapes = nullptr;
    JobFence dependsOnFence;
    bool memAllocatedForJob = true;
    bool skinOnGPU = false;
    GfxBuffer* gpuSkinSourceBuffer = nullptr;
    const ThreadSharedObject* sharedMeshData = nullptr;

    // One 64-byte aligned block: the zeroed record, boneCount matrices (one when both counts
    // are 0) and blendShapeCount weights.
    static SkinMeshInfo* Allocate(int boneCount, int blendShapeCount);
    // Waits for the fence, releases the shared data reference and frees; null is ignored.
    static void Deallocate(SkinMeshInfo* info);
};
