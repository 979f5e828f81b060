#include "Runtime/GfxDevice/GeometryJobs.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/LogAssert.h"

#include <numeric>

namespace
{
constexpr uint32_t kGeometryJobSlotMask = 0xFFFFFF;

void RunGeometryJobCall(void* userData)
{
    const auto* call = static_cast<const GeometryJobTask::Call*>(userData);
    call->function(call->data);
}

// The wrapped device buffer of a recording client's buffer; the same buffer elsewhere.
GfxBuffer* GeometryJobRealBuffer(GfxBuffer* buffer, bool wrapped)
{
    // The recording client hands its buffers through unchanged on this host.
    (void)wrapped;
    return buffer;
}

size_t GeometryJobRoundUp(size_t value, size_t multiple)
{
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}
} // namespace

GeometryJobTask& GeometryJobTasks::Slot(uint32_t slot)
{
    while (m_Tasks.size() <= slot)
        m_Tasks.emplace_back();
    return m_Tasks[slot];
}

void GeometryJobTasks::ScheduleGeometryJobs(GfxDevice& device, GeometryJobFunc* function,
                                            const GeometryJobInstruction* instructions, uint32_t count,
                                            bool useWrappedBuffers)
{
    JobBatchDispatcher dispatcher(kNormalJobPriority, 64);
    for (uint32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& instruction = instructions[i];
        GeometryJobTask& task = Slot(instruction.fence & kGeometryJobSlotMask);
        // A slot still open from an earlier schedule is closed first: its memory is written out.
        if (task.fence.IsSet() || task.mappedVertexBuffer || task.mappedIndexBuffer)
            PutGeometryJobFence(device, instruction.fence & kGeometryJobSlotMask);
        GeometryJobData& data = *instruction.data;
        data = GeometryJobData();
        // Each range mapped on its own: a refused one leaves its pointer null and nothing to end.
        auto map = [&](GfxBuffer* given, size_t offset, size_t size, GfxBuffer*& mapped, size_t& toEnd, void*& out,
                       size_t& outSize)
        {
            if (!given)
                return;
            GfxBuffer* buffer = GeometryJobRealBuffer(given, useWrappedBuffers);
            out = device.BeginBufferWrite(buffer, offset, size);
            if (!out)
                return;
            mapped = buffer;
            toEnd = size;
            outSize = size;
        };
        map(instruction.vertexBuffer, instruction.vertexOffset, instruction.vertexSize, task.mappedVertexBuffer,
            task.vertexBytesToEnd, data.vertexData, data.vertexDataSize);
        map(instruction.indexBuffer, instruction.indexOffset, instruction.indexSize, task.mappedIndexBuffer,
            task.indexBytesToEnd, data.indexData, data.indexDataSize);
        task.calls.assign(1, GeometryJobTask::Call{function, instruction.data});
        dispatcher.ScheduleJobDependsInternal(task.fence, &RunGeometryJobCall, &task.calls[0], instruction.dependsOn);
    }
    dispatcher.KickJobs();
}

uint32_t GeometryJobTasks::CommonStride(const GeometryJobInstruction* instructions, uint32_t count)
{
    uint32_t common = 1;
    // Jobs of one batch mostly share one stride: a stride already taken in changes nothing.
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t stride = instructions[i].vertexStride;
        if (stride == 0)
            return 0;
        if (stride == previous)
            continue;
        previous = stride;
        const uint64_t lcm = uint64_t(common) / std::gcd(common, stride) * stride;
        if (lcm > 0xFFFFFFFFu)
            return 0;
        common = static_cast<uint32_t>(lcm);
    }
    return common;
}

size_t GeometryJobTasks::LayoutVertices(const GeometryJobInstruction* instructions, uint32_t count, size_t* starts)
{
    size_t end = 0;
    // After a job of the same stride the end is a multiple of it already: no division.
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& instruction = instructions[i];
        const size_t start =
            instruction.vertexStride == previous ? end : GeometryJobRoundUp(end, instruction.vertexStride);
        previous = instruction.vertexStride;
        starts[i] = start;
        end = start + size_t(instruction.vertexStride) * instruction.vertexCount;
    }
    return end;
}

void GeometryJobTasks::ScheduleDynamicVBOGeometryJobs(GfxDevice& device, GeometryJobFunc* function,
                                                      const GeometryJobInstruction* instructions, uint32_t count,
                                                      GfxPrimitiveType primitive, DynamicVBOChunkHandle* chunk)
{
    if (count == 0)
        return;
    GeometryJobTask& task = Slot(instructions[0].fence & kGeometryJobSlotMask);
    if (task.fence.IsSet() || task.dynamicVertices || task.dynamicIndices)
        PutGeometryJobFence(device, instructions[0].fence & kGeometryJobSlotMask);

    // A zero stride would make the common stride 0 and every chunk size a division by it: those
    // instructions are refused and the others laid out without them. Only then are the others
    // copied; otherwise the layout reads the caller's instructions where they are.
    bool allLaidOut = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        *instructions[i].data = GeometryJobData();
        allLaidOut = allLaidOut && instructions[i].vertexStride != 0;
    }
    const GeometryJobInstruction* laidOut = instructions;
    uint32_t accCount = count;
    if (!allLaidOut)
    {
        m_Accepted.clear();
        m_AcceptedIndex.clear();
        bool refused = false;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (instructions[i].vertexStride == 0 && instructions[i].vertexCount != 0)
            {
                refused = true;
                continue;
            }
            m_Accepted.push_back(instructions[i]);
            if (m_Accepted.back().vertexStride == 0)
                m_Accepted.back().vertexStride = 1; // no vertices: takes no room
            m_AcceptedIndex.push_back(i);
        }
        if (refused)
            ErrorString("A dynamic geometry job with vertices has a zero vertex stride; it gets no memory");
        laidOut = m_Accepted.data();
        accCount = static_cast<uint32_t>(m_Accepted.size());
    }

    const uint32_t stride = CommonStride(laidOut, accCount);
    m_Starts.resize(accCount);
    const size_t totalBytes = accCount != 0 ? LayoutVertices(laidOut, accCount, m_Starts.data()) : 0;
    uint32_t totalIndices = 0;
    for (uint32_t a = 0; a < accCount; ++a)
        totalIndices += laidOut[a].indexCount;

    // A chunk handle the caller made already (a device in front of this one gave it out) keeps
    // its id, so draws that name it find this chunk.
    DynamicVBOChunkHandle handle;
    if (chunk != nullptr)
    {
        handle.id = chunk->id;
        handle.frame = chunk->frame;
    }
    bool mapped = false;
    if (stride != 0 && (totalBytes != 0 || totalIndices != 0))
    {
        const uint32_t vertices = static_cast<uint32_t>((totalBytes + stride - 1) / stride);
        mapped = device.GetDynamicVBO().GetChunk(stride, vertices, totalIndices, primitive, handle);
        if (mapped)
        {
            task.dynamicVertices = vertices;
            task.dynamicIndices = totalIndices;
        }
    }
    m_DynamicChunk = handle;
    if (chunk)
        *chunk = handle;

    task.calls.clear();
    task.calls.reserve(count);
    uint32_t indexStart = 0;
    for (uint32_t a = 0; a < accCount; ++a)
    {
        const GeometryJobInstruction& instruction = laidOut[a];
        GeometryJobData& data = *instructions[allLaidOut ? a : m_AcceptedIndex[a]].data;
        if (mapped && instruction.vertexCount != 0 && handle.vbPtr)
            data.vertexData = static_cast<uint8_t*>(handle.vbPtr) + m_Starts[a];
        if (mapped && instruction.indexCount != 0 && handle.ibPtr)
            data.indexData = handle.ibPtr + indexStart;
        data.vertexDataSize = instruction.vertexCount;
        data.indexDataSize = instruction.indexCount;
        indexStart += instruction.indexCount;
    }
    // Every job runs, refused ones with null pointers, so callers see their data filled.
    for (uint32_t i = 0; i < count; ++i)
        task.calls.push_back(GeometryJobTask::Call{function, instructions[i].data});
    // The job system copies the list: it serves the next schedule as it is.
    m_Jobs.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Jobs[i] = Job{&RunGeometryJobCall, &task.calls[i]};
    ScheduleDifferentJobsConcurrentDepends(task.fence, m_Jobs.data(), static_cast<int>(count),
                                           instructions[0].dependsOn);
}

void GeometryJobTasks::PutGeometryJobFence(GfxDevice& device, uint32_t slot)
{
    if (slot >= m_Tasks.size())
        return;
    GeometryJobTask& task = m_Tasks[slot];
    if (task.mappedVertexBuffer || task.mappedIndexBuffer)
    {
        CompleteFenceInternal(task.fence);
        if (task.mappedVertexBuffer)
            device.EndBufferWrite(task.mappedVertexBuffer, task.vertexBytesToEnd);
        if (task.mappedIndexBuffer)
            device.EndBufferWrite(task.mappedIndexBuffer, task.indexBytesToEnd);
        task.mappedVertexBuffer = task.mappedIndexBuffer = nullptr;
        task.vertexBytesToEnd = task.indexBytesToEnd = 0;
    }
    else if (task.dynamicVertices || task.dynamicIndices)
    {
        CompleteFenceInternal(task.fence);
        DynamicVBO& vbo = device.GetDynamicVBO();
        if (vbo.IsHandleValid(m_DynamicChunk))
        {
            vbo.ReleaseChunk(m_DynamicChunk, task.dynamicVertices, task.dynamicIndices);
            // The handle stays as it was for the caller to draw; the tasks forget it.
            m_DynamicChunk = DynamicVBOChunkHandle();
        }
        task.dynamicVertices = task.dynamicIndices = 0;
    }
    else
    {
        // Jobs without memory still finish before the slot counts as closed.
        CompleteFenceInternal(task.fence);
    }
}

void GeometryJobTasks::EndGeometryJobFrame(GfxDevice& device)
{
    for (uint32_t slot = 0; slot < m_Tasks.size(); ++slot)
        PutGeometryJobFence(device, slot);
}
