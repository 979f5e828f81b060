#pragma once
// Geometry jobs: work that writes straight into device buffers on a job thread. The device
// opens the requested buffer ranges, stores the write pointers at the start of the job data,
// runs the job, and closes the writes only when the fence is put back (PutGeometryJobFence).
#include <cstddef>
#include <cstdint>

class GfxBuffer;

// The device's ID of one scheduled geometry job; 0 is none.
using GeometryJobFence = uint32_t;

// Every geometry job's data starts with this record; the device fills it before the job runs.
struct GeometryJobData
{
    void* vertexData = nullptr;
    void* indexData = nullptr;
    size_t vertexDataSize = 0;
    size_t indexDataSize = 0;
};

using GeometryJobFunc = void(GeometryJobData* data);

struct GeometryJobInstruction
{
    GeometryJobFence fence = 0;
    GeometryJobData* data = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    size_t vertexOffset = 0;
    size_t vertexSize = 0;
    GfxBuffer* indexBuffer = nullptr;
    size_t indexOffset = 0;
    size_t indexSize = 0;
};
