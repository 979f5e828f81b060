#pragma once
// Geometry jobs: work that writes straight into device memory on a job thread. The device maps
// the requested buffer ranges (or one dynamic-VBO chunk for a group of jobs), stores the write
// pointers at the start of the job data, runs the jobs, and closes the writes only when the
// fence is put back (PutGeometryJobFence) or the frame ends, after waiting for the jobs.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Jobs/JobFence.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class GfxDevice;

// The device's ID of one scheduled geometry job; 0 is none. Its low 24 bits are the task slot.
using GeometryJobFence = uint32_t;

// Every geometry job's data starts with this record; the device fills it before the job runs.
// Buffer jobs get byte sizes, dynamic-VBO jobs vertex and index counts.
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
    // The job runs after this one's work.
    JobFence dependsOn;
    // Dynamic-VBO jobs: the vertex layout and the amounts to lay out.
    uint32_t vertexStride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    // Buffer jobs: the ranges to map.
    GfxBuffer* vertexBuffer = nullptr;
    size_t vertexOffset = 0;
    size_t vertexSize = 0;
    GfxBuffer* indexBuffer = nullptr;
    size_t indexOffset = 0;
    size_t indexSize = 0;
};

// What the device keeps per fence slot while its jobs may still write.
struct GeometryJobTask
{
    GfxBuffer* mappedVertexBuffer = nullptr;
    GfxBuffer* mappedIndexBuffer = nullptr;
    size_t vertexBytesToEnd = 0;
    size_t indexBytesToEnd = 0;
    JobFence fence;
    uint32_t dynamicVertices = 0;
    uint32_t dynamicIndices = 0;
    // The calls the job threads make (job function and data), alive until the fence closes.
    struct Call
    {
        GeometryJobFunc* function;
        GeometryJobData* data;
    };
    std::vector<Call> calls;
};

class GeometryJobTasks
{
public:
    GeometryJobTasks() = default;
    ~GeometryJobTasks() = default;
    GeometryJobTasks(const GeometryJobTasks&) = delete;
    GeometryJobTasks& operator=(const GeometryJobTasks&) = delete;

    // useWrappedBuffers: the buffers are a recording client's and wrap the real device's.
    void ScheduleGeometryJobs(GfxDevice& device, GeometryJobFunc* function, const GeometryJobInstruction* instructions,
                              uint32_t count, bool useWrappedBuffers);
    // A zero stride is refused: those jobs get null pointers (one log line) and take no room.
    void ScheduleDynamicVBOGeometryJobs(GfxDevice& device, GeometryJobFunc* function,
                                        const GeometryJobInstruction* instructions, uint32_t count,
                                        GfxPrimitiveType primitive, DynamicVBOChunkHandle* chunk);
    // Waits for the slot's jobs and closes its memory; a closed or unknown slot does nothing.
    void PutGeometryJobFence(GfxDevice& device, uint32_t slot);
    void EndGeometryJobFrame(GfxDevice& device);

    size_t GetTaskCount() const { return m_Tasks.size(); }
    const GeometryJobTask* GetTask(uint32_t slot) const { return slot < m_Tasks.size() ? &m_Tasks[slot] : nullptr; }
    const DynamicVBOChunkHandle& GetDynamicChunk() const { return m_DynamicChunk; }

    // The layout of dynamic-VBO jobs: least common multiple of the strides (0 when any is 0),
    // and each job's byte start, each at a multiple of its own stride after the previous end.
    static uint32_t CommonStride(const GeometryJobInstruction* instructions, uint32_t count);
    static size_t LayoutVertices(const GeometryJobInstruction* instructions, uint32_t count, size_t* starts);

private:
    GeometryJobTask& Slot(uint32_t slot);

    // A deque: job threads hold references to the calls of slots while new slots are added.
    std::deque<GeometryJobTask> m_Tasks;
    DynamicVBOChunkHandle m_DynamicChunk;
    // Room a dynamic-VBO schedule works in, kept from one schedule to the next so that a
    // frame's batches allocate nothing: the accepted instructions and where each came from
    // (filled only when some are refused or take no room), their vertex starts, and the jobs.
    std::vector<GeometryJobInstruction> m_Accepted;
    std::vector<uint32_t> m_AcceptedIndex;
    std::vector<size_t> m_Starts;
    std::vector<Job> m_Jobs;
};
