#pragma once
// The blend shapes of a mesh: named channels of one or more frames, each frame a sparse set of
// per-vertex deltas to position, normal and tangent, and the channel weight at which it
// applies fully. Frames of a channel are consecutive and channels follow one another; blending
// adds the weighted deltas of every active channel to a copy of the vertices. Stored data is
// taken as it is, so blending checks every index and range it follows.
#include "Runtime/Math/Vector3.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct SkinMeshInfo;

// The stored forms of these records are written in MeshTransfer.cpp.
struct BlendShapeVertex
{
    static const char* GetTypeString() { return "BlendShapeVertex"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Vector3f vertex;  // position delta
    Vector3f normal;  // normal delta
    Vector3f tangent; // tangent delta
    uint32_t index = 0;
};

struct BlendShape
{
    static const char* GetTypeString() { return "MeshBlendShape"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
};

struct BlendShapeChannel
{
    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::string name;
    uint32_t nameHash = 0;
    int frameIndex = 0;
    int frameCount = 0;
};

// Set once blending has warned about this data (a warning per mesh, not one per frame drawn);
// a copy of the data warns again.
struct BlendShapeWarnedOnce
{
    BlendShapeWarnedOnce() = default;
    BlendShapeWarnedOnce(const BlendShapeWarnedOnce&) {}
    BlendShapeWarnedOnce& operator=(const BlendShapeWarnedOnce&) { return *this; }
    // True the first time only.
    bool First() const { return !warned.exchange(true, std::memory_order_relaxed); }
    mutable std::atomic<bool> warned{false};
};

struct BlendShapeData
{
    static const char* GetTypeString() { return "BlendShapeData"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<BlendShapeVertex> vertices;
    std::vector<BlendShape> shapes;
    std::vector<BlendShapeChannel> channels;
    std::vector<float> fullWeights;
    BlendShapeWarnedOnce badChannelWarning;

    void Clear()
    {
        vertices.clear();
        shapes.clear();
        channels.clear();
        fullWeights.clear();
    }
};

// ---- Data operations ----

// Appends the entries of one frame (vertices whose position, normal or tangent delta is longer
// than 1e-5) and fills the frame's range and flags. Normals and tangents may be null.
void SetBlendShapeVertices(const Vector3f* deltaVertices, const Vector3f* deltaNormals, const Vector3f* deltaTangents,
                           std::vector<BlendShapeVertex>& vertices, BlendShape& frame, uint32_t vertexCount);
// Expands a frame into dense arrays of vertexCount elements (zeros where it has no entry);
// entries outside the arrays are skipped.
void GetBlendShapeVertices(Vector3f* deltaVertices, Vector3f* deltaNormals, Vector3f* deltaTangents,
                           const std::vector<BlendShapeVertex>& vertices, const BlendShape& frame,
                           uint32_t vertexCount);
void InitializeChannel(const std::string& name, int frameIndex, int frameCount, BlendShapeChannel& channel);
// The name, or the empty string for an index outside the channels.
const std::string& GetChannelName(const BlendShapeData& data, int index);
// The first channel with the name (byte for byte) or the hash; -1 when none.
int GetChannelIndex(const BlendShapeData& data, const std::string& name);
int GetChannelIndex(const BlendShapeData& data, uint32_t nameHash);
// CRC-32 of the name's bytes: the hash animation bindings compute for the same name.
uint32_t ComputeBlendShapeNameHash(const std::string& name);
// Adds one frame: to the last channel when it has this name, else as a new last channel.
void AddBlendShapeFrame(BlendShapeData& data, const std::string& name, float fullWeight, const Vector3f* deltaVertices,
                        const Vector3f* deltaNormals, const Vector3f* deltaTangents, uint32_t vertexCount);
// Empties every array and frees its memory.
void ClearBlendShapes(BlendShapeData& data);

// ---- Blending ----

// Copies the source vertices to the destination and adds every channel whose weight is above
// 1e-4. Skipped: channels or frames whose ranges leave the arrays, entries naming a vertex past
// the count, and channels whose full weights are not positive and strictly increasing (with
// one warning per data).
void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* destination);
// Adds one frame at the weight (clamped to 1; nothing at 1e-4 or below).
void ApplyBlendShape(const BlendShape& frame, const std::vector<BlendShapeVertex>& vertices, float weight,
                     const SkinMeshInfo& info, uint8_t* destination);
template<bool Normals, bool Tangents>
void ApplyBlendShapeTmpl(const BlendShapeVertex* entries, uint32_t count, float weight, const SkinMeshInfo& info,
                         uint8_t* destination);
