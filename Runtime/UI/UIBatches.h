#pragma once
// Batch generation: a canvas's instruction list becomes vertex and index buffers and a draw
// list in four job stages (generate renderables in parallel blocks, sort, prepare batches,
// then a device geometry job that writes the buffers). The main thread reads the batches only
// after WaitOnBatchGeneration.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/UI/UIVertex.h"

#include <cstdint>
#include <vector>

class ShaderPropertySheet;
class SharedMeshData;
namespace Orvane
{
class Material;
}

namespace UI
{
struct CanvasData;
struct UIBatchScratch;
struct UIInstruction;
struct RenderableUIInstruction;

enum
{
    kUIVertexStride = 60,
    kUIVertexChannelMask = 0x9F,
    kMaxUISubBatchVertices = 65536,
};

struct Batch
{
    bool nestedCanvas = false;
    PPtr<Orvane::Material> material;
    int firstSubBatch = 0;
    int subBatchCount = 0;
};

struct SubBatch
{
    ShaderPropertySheet* properties = nullptr; // one reference held
    DrawBuffersRange range;
};

struct Batches
{
    std::vector<Batch> batches;
    std::vector<SubBatch> subBatches; // only grows; entries and sheets are reused
    int usedSubBatches = 0;
    MinMaxAABB bounds;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexStride = kUIVertexStride;
    VertexDeclaration* vertexDeclaration = nullptr;
    JobFence jobFence;
    GeometryJobFence geometryJobFence = 0;
    // The instruction list the generation in flight reads.
    CanvasData* sourceData = nullptr;
    // The four sub-batch properties laid out once on the main thread; new sheets copy it, so
    // no job ever interns a property name (the name table is main-thread only).
    ShaderPropertySheet* subBatchTemplate = nullptr;
    // The stages' arrays, kept from one generation to the next so that their memory stays
    // mapped and warm; only the generation in flight uses them.
    UIBatchScratch* scratch = nullptr;

    Batches() = default;
    Batches(const Batches&) = delete;
    Batches& operator=(const Batches&) = delete;
    ~Batches() { Destroy(); }
    void Destroy();
};

struct CanvasJobData
{
    bool screenSpace = false;
    float bucketSize = 0.1f;
    int minBucketSize = 120;
};

// What the geometry job reads for each element, packed so that a canvas of small elements
// streams few bytes: the usual element (translated only, untinted) needs nothing else.
struct TransformGeometryInstruction
{
    SharedMeshData* meshData = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t subBatchBaseVertex = 0;
    float translation[3] = {0, 0, 0}; // the matrix's last column
    bool hasGeometry = false;
    bool translationOnly = false; // the matrix's upper-left 3x3 is the identity
    bool whiteTint = false;       // every tint component is 1
};

// The rest of an element's transform, one per geometry record at the same index: the matrix
// is read only for an element that is scaled or rotated, the tint only for a tinted one.
struct TransformGeometryDetail
{
    Matrix4x4f matrix;
    ColorRGBAf tint;
};

// Sets the record's transform and tint, and the flags derived from them.
void SetGeometryTransform(TransformGeometryInstruction& g, TransformGeometryDetail& detail, const Matrix4x4f& matrix,
                          const ColorRGBAf& tint);

struct ProcessedUIInfo
{
    uint32_t vertexOffset = 0;
    uint32_t indexOffset = 0;
    int geometryInstructionCount = 0;
    MinMaxAABB bounds;
    bool linearColorSpace = false;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf plainTint = ColorRGBAf(1, 1, 1, 1); // the tint of a white element of alpha 1
    TransformGeometryInstruction* geometryInstructions = nullptr;
    TransformGeometryDetail* geometryDetails = nullptr;
};

// Starts a generation; the previous one must have been waited for.
void ScheduleUIJobsForInstructions(Batches& batches, int instructionCount, const UIInstruction* instructions,
                                   float alpha, int vertexCount, int indexCount, const CanvasJobData& jobData,
                                   CanvasData* source = nullptr);
void PrepareOutput(Batches& batches, int vertexCount, int indexCount);
void WaitOnBatchGeneration(Batches& batches);
// Frees the list's compact copy (after its generation was waited for).
void DestroyInstructionDigest(CanvasData& data);

// The stages' pieces, exposed for tests.
bool IsRenderableSubMesh(const UIInstruction& instruction, int subMesh, bool screenSpace);
bool Populate(RenderableUIInstruction& record, const UIInstruction& instruction, int subMesh, bool screenSpace);
// Batches the records in the order given (positions in records; nullptr: their own order).
void PrepareBatchess(Batches& batches, RenderableUIInstruction* records, const int* order,
                     TransformGeometryInstruction* geometry, TransformGeometryDetail* details, int count,
                     const ColorRGBAf& color, bool linearColorSpace);
// The geometry stage's writing: every instruction with geometry, in order, into the ranges.
void WriteUIGeometry(const TransformGeometryInstruction* geometry, const TransformGeometryDetail* details, int count,
                     void* vertexData, size_t vertexBytes, void* indexData, size_t indexBytes, bool linearColorSpace);
// Whether the geometry writing may copy vertices in the processor's 512-bit registers where it
// has them (the bytes are the same either way; tests compare the two); returns the last setting.
bool AllowWideUIGeometry(bool allowed);
// lin() of the tint rules: sRGB to linear with 1 kept exact and values above 1 raised to 2.2.
float UIGammaToLinear(float v);
} // namespace UI
