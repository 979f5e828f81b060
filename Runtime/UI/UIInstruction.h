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

struct UIInstruction
{
    PPtr<Orvane::Material> materials[kMaxUISubMeshes];
    SubMesh subMeshes[kMaxUISubMeshes];
    int drawnSubMeshCount = 0;
    TextureID texture;
    Vector4f textureParams = Vector4f(0, 0, 0, 0);
    SharedMeshData* meshData = nullptr; // one reference held
    int index = 0;
    Matrix4x4f matrix;
    MinMaxAABB localBounds;
    MinMaxAABB rootBounds;
    VectorizedBox packedBox;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    float inheritedAlpha = 1.0f;
    Rectf clipRect;
    bool alphaOnlyTexture = false;
    bool clippingEnabled = false;
    bool nestedCanvas = false;
    bool flat = true;
    bool cull = false;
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
