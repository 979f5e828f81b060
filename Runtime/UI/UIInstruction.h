#pragma once
// The canvas's instruction list entries: one per attached renderer instruction and per nested
// canvas placeholder, written by the renderers' syncs and read in place by the batch jobs.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/SubMesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class SharedMeshData;
namespace Orvane
{
class Material;
}

namespace UI
{
enum
{
    kMaxUISubMeshes = 8
};

// A 2D box packed for a four-lane overlap test: low = (min x, min y, -max x, -max y), high =
// (max x, max y, -min x, -min y). Boxes that only touch do not overlap.
struct alignas(16) VectorizedBox
{
    float low[4] = {0, 0, 0, 0};
    float high[4] = {0, 0, 0, 0};

    static VectorizedBox FromMinMax(float minX, float minY, float maxX, float maxY);
    bool Overlaps(const VectorizedBox& other) const;
};

// Laid out for the batch generation, which walks every instruction of a canvas each time it
// regenerates: what it reads of the usual element (one drawn sub-mesh) lies in the first four
// cache lines, the rest (further sub-meshes, texture parameters, local bounds) after them.
struct alignas(64) UIInstruction
{
    SharedMeshData* meshData = nullptr; // one reference held
    int drawnSubMeshCount = 0;
    TextureID texture;
    int index = 0;
    float inheritedAlpha = 1.0f;
    bool alphaOnlyTexture = false;
    bool clippingEnabled = false;
    bool nestedCanvas = false;
    bool flat = true;
    bool cull = false;
    VectorizedBox packedBox;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    Rectf clipRect;
    MinMaxAABB rootBounds;
    Matrix4x4f matrix;
    PPtr<Orvane::Material> materials[kMaxUISubMeshes];
    // The first sub-mesh's ranges end within the fourth line.
    SubMesh subMeshes[kMaxUISubMeshes];
    Vector4f textureParams = Vector4f(0, 0, 0, 0);
    MinMaxAABB localBounds;
};


// How a renderer finds its instruction; detached: no owner, -1 everywhere.
struct CanvasData;
struct CanvasHandle
{
    CanvasData* owner = nullptr;
    int instructionIndex = -1;
    int handleSlot = -1;
    int eventIndex = -1;

    bool IsAttached() const { return owner != nullptr; }
    void Detach()
    {
        owner = nullptr;
        instructionIndex = -1;
        handleSlot = -1;
        eventIndex = -1;
    }
};

// Releases the instruction's mesh data reference.
void ReleaseInstructionMeshData(UIInstruction& instruction);
// Root-space bounds from the local bounds and matrix, the packed box and the flat flag.
void DoSyncWorldRect(UIInstruction& instruction);
} // namespace UI
