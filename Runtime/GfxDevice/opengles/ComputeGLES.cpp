// GfxDeviceGLES: compute programs and dispatch, storage buffers and their counters, compute
// constant buffers, indirect draws and the stereo draw buffer.
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool HasCompute()
{
    return GetGraphicsCaps().hasComputeShaders;
}
} // namespace

void ComputeStateGLES::Release()
{
    for (auto& entry : buffers)
    {
        if (entry.second->data)
            entry.second->data->Release();
        if (entry.second->counter)
            entry.second->counter->Release();
    }
    buffers.clear();
    for (auto& entry : constantBuffers)
        if (entry.second)
            entry.second->Release();
    constantBuffers.clear();
    if (counterStaging)
        counterStaging->Release();
    counterStaging = nullptr;
    for (ComputeBufferGLES*& slot : counterSlots)
        slot = nullptr;
}

// ---- Programs and dispatch ----

ComputeProgramGLES* GfxDeviceGLES::CreateComputeProgram(const unsigned char* source, size_t length)
{
    if (!m_Inited || !HasCompute() || !source)
        return nullptr;
    const std::string text(reinterpret_cast<const char*>(source), length);
    uint32_t shader = m_Api->CreateShader(gl::kComputeShaderStage, text.c_str());
    if (!m_Api->CheckShader(shader))
        return nullptr;
    uint32_t program = m_Api->CreateComputeProgram(shader);
    // The program keeps what it linked; the shader object is not needed again.
    m_Api->DeleteShader(shader);
    if (!m_Api->CheckProgram(program))
    {
        ErrorString("ERROR: Unable to link compute shader!");
        return nullptr;
    }
    auto* handle = new ComputeProgramGLES();
    handle->program = program;
    return handle;
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramGLES*& program)
{
    if (!program)
        return;
    if (m_Inited)
        m_Api->DeleteProgram(program->program);
    delete program;
    program = nullptr;
}

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramGLES* program, int x, int y, int z)
{
    if (!program || !m_Inited || !HasCompute())
        return;
    gles::UseGLSLProgram(*m_State, program->program, false, 0);
    m_State->barrierMask = gles::kBarrierMaskDispatch;
    gles::DoMemoryBarriers(*m_State);
    m_Api->glDispatchCompute(static_cast<GLuint>(std::max(x, 0)), static_cast<GLuint>(std::max(y, 0)),
                             static_cast<GLuint>(std::max(z, 0)));
}

void GfxDeviceGLES::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t byteOffset)
{
    ComputeBufferGLES* record = m_Compute->Find(buffer);
    if (!record || !record->data || !m_Inited)
        return;
    m_State->barrierMask = gles::kBarrierMaskDrawIndirect;
    BeforeDrawCall();
    m_Api->BindDrawIndirectBuffer(record->data->GetBuffer());
    m_Api->DrawIndirect(topology, static_cast<intptr_t>(byteOffset));
    ++m_Stats.drawCalls;
    ++m_Stats.batches;
}

// ---- Compute constant buffers ----

void GfxDeviceGLES::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* handles)
{
    for (int i = 0; i < count; ++i)
    {
        handles[i] = ComputeBufferID();
        if (!HasCompute() || !m_Inited)
            continue;
        handles[i] = CreateComputeBufferID();
        m_Compute->constantBuffers[handles[i].m_ID] =
            GetBufferManagerGLES().AcquireBuffer(sizes[i], DataBufferGLES::kUsageUniform, false);
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int count, ComputeBufferID* handles)
{
    for (int i = 0; i < count; ++i)
    {
        auto found = m_Compute->constantBuffers.find(handles[i].m_ID);
        if (handles[i].m_ID == 0 || found == m_Compute->constantBuffers.end())
            continue;
        if (found->second)
            found->second->Release();
        m_Compute->constantBuffers.erase(found);
        handles[i] = ComputeBufferID();
    }
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(int count, const ComputeBufferID* handles, uint32_t dirtyMask,
                                                 const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                 const int* bindPoints)
{
    for (int i = 0; i < count; ++i)
    {
        auto found = m_Compute->constantBuffers.find(handles[i].m_ID);
        if (bindPoints[i] < 0 || found == m_Compute->constantBuffers.end() || !found->second)
            continue;
        DataBufferGLES*& buffer = found->second;
        if (i < 32 && (dirtyMask & (1u << i)))
        {
            // A buffer the GPU may still read is exchanged rather than overwritten.
            if (BufferUpdateCausesStallGLES(buffer))
            {
                buffer->Release();
                buffer = GetBufferManagerGLES().AcquireBuffer(sizes[i], DataBufferGLES::kUsageUniform, false);
            }
            buffer->Upload(0, sizes[i], data + offsets[i]);
        }
        m_Api->BindUniformBuffer(static_cast<uint32_t>(bindPoints[i]), buffer->GetBuffer());
    }
}

// ---- Compute buffers ----

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID id, uint32_t count, uint32_t stride, uint32_t flags)
{
    if (!HasCompute() || !m_Inited || id.m_ID == 0 || m_Compute->Find(id))
        return;
    auto record = std::make_unique<ComputeBufferGLES>();
    const size_t size = static_cast<size_t>(count) * stride;
    record->data = GetBufferManagerGLES().AcquireBuffer(size, DataBufferGLES::kUsageCompute, false);
    record->count = count;
    record->stride = stride;
    record->flags = flags;
    if (size > 0)
    {
        record->data->EnsureStorage(size);
        if (void* mapped = record->data->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT))
        {
            std::memset(mapped, 0, size);
            record->data->Unmap();
        }
    }
    if (flags & (kComputeBufferAppend | kComputeBufferCounter))
        record->counter = GetBufferManagerGLES().AcquireBuffer(4, DataBufferGLES::kUsageCompute, true);
    m_Compute->buffers.emplace(id.m_ID, std::move(record));
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID id)
{
    auto found = m_Compute->buffers.find(id.m_ID);
    if (found == m_Compute->buffers.end())
        return;
    ComputeBufferGLES* record = found->second.get();
    if (record->stagingSlot >= 0 && m_Compute->counterSlots[record->stagingSlot] == record)
        m_Compute->counterSlots[record->stagingSlot] = nullptr;
    if (record->data)
        record->data->Release();
    if (record->counter)
        record->counter->Release();
    m_Compute->buffers.erase(found);
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    ComputeBufferGLES* record = m_Compute->Find(id);
    if (!record || !data || size == 0)
        return;
    if (!record->data || BufferUpdateCausesStallGLES(record->data) || record->data->GetSize() < size)
    {
        if (record->data)
            record->data->Release();
        record->data = GetBufferManagerGLES().AcquireBuffer(size, DataBufferGLES::kUsageCompute, false);
    }
    else
    {
        gles::MemoryBarrierImmediate(*m_State, record->writeStamp, gl::kBarrierBufferUpdate);
    }
    record->data->Upload(0, size, data);
    record->writeStamp = m_State->barrierCounter;
    gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierBufferUpdate);
}

bool GfxDeviceGLES::GetComputeBufferData(ComputeBufferID id, void* out, size_t size)
{
    ComputeBufferGLES* record = m_Compute->Find(id);
    if (!record || !record->data || !out || size == 0)
        return false;
    // Never past the buffer's end, whatever the caller asks.
    size = std::min(size, record->data->GetSize());
    gles::MemoryBarrierImmediate(*m_State, record->writeStamp, gl::kBarrierBufferUpdate);
    const void* mapped = record->data->Map(0, size, GL_MAP_READ_BIT);
    if (!mapped)
        return false;
    std::memcpy(out, mapped, size);
    record->data->Unmap();
    return true;
}

void GfxDeviceGLES::SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value)
{
    ComputeBufferGLES* record = m_Compute->Find(id);
    if (!record || !record->counter)
        return;
    record->counter->Upload(0, 4, &value);
    if (record->stagingSlot >= 0 && m_Compute->counterSlots[record->stagingSlot] == record)
        m_Compute->counterStaging->Upload(static_cast<size_t>(record->stagingSlot) * 4, 4, &value);
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                           uint32_t destinationOffset)
{
    ComputeBufferGLES* from = m_Compute->Find(source);
    ComputeBufferGLES* to = m_Compute->Find(destination);
    if (!from || !to || !to->data || from->counterBinding < 0 || !m_Compute->counterStaging)
        return;
    if (static_cast<size_t>(destinationOffset) + 4 > to->data->GetSize())
        return;
    gles::MemoryBarrierImmediate(*m_State, from->writeStamp, gl::kBarrierBufferUpdate);
    gles::MemoryBarrierImmediate(*m_State, to->writeStamp, gl::kBarrierBufferUpdate);
    gles::MemoryBarrierImmediate(*m_State, from->counterStamp, gl::kBarrierAtomicCounter);
    const int slot = from->counterOffset / 4;
    if (from->stagingSlot == slot && m_Compute->counterSlots[slot] == from)
        to->data->CopySubData(*m_Compute->counterStaging, static_cast<size_t>(slot) * 4, destinationOffset, 4);
    else if (from->counter)
        to->data->CopySubData(*from->counter, 0, destinationOffset, 4);
}

void GfxDeviceGLES::SetComputeBuffer(ComputeBufferID id, int binding, int counterBinding, int counterOffset)
{
    // A program's buffer parameters are read by its draws.
    SetComputeBuffer(id, binding, counterBinding, counterOffset, false, true, false);
}

void GfxDeviceGLES::SetComputeBuffer(ComputeBufferID id, int binding, int counterBinding, int counterOffset,
                                     bool resetCounter, bool recordRender, bool isWrite)
{
    ComputeBufferGLES* record = id.m_ID != 0 ? m_Compute->Find(id) : nullptr;
    if (!record || !record->data || !m_Inited)
        return;
    if (binding != INT_MAX && binding >= 0)
        m_Api->BindShaderStorageBuffer(static_cast<uint32_t>(binding), record->data->GetBuffer());
    if (recordRender)
        record->data->RecordRender();
    gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierShaderStorage);
    if (record->flags & kComputeBufferIndirectArguments)
        gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierCommand);
    if (isWrite)
    {
        record->writeStamp = m_State->barrierCounter + 1;
        record->data->RecordUpdate();
    }

    // ---- The counter, through its staging slot ----
    if (counterBinding < 0 || counterOffset < 0 || !record->counter)
        return;
    const int slot = counterOffset / 4;
    if (slot >= ComputeStateGLES::kStagingSlots)
        return; // past the staging buffer: no slot to hold it
    record->counterBinding = counterBinding;
    record->counterOffset = counterOffset;
    if (!m_Compute->counterStaging)
        m_Compute->counterStaging = GetBufferManagerGLES().AcquireBuffer(
            ComputeStateGLES::kStagingSize, DataBufferGLES::kUsageAtomicCounterStaging, true);
    DataBufferGLES& staging = *m_Compute->counterStaging;
    ComputeBufferGLES*& occupant = m_Compute->counterSlots[slot];
    if (occupant && occupant != record)
    {
        // The previous holder's value goes home before the slot is taken.
        gles::MemoryBarrierImmediate(*m_State, occupant->counterStamp, gl::kBarrierAtomicCounter);
        if (occupant->counter)
            occupant->counter->CopySubData(staging, static_cast<size_t>(slot) * 4, 0, 4);
        occupant->stagingSlot = -1;
        occupant = nullptr;
    }
    if (occupant == record)
    {
        gles::MarkMemoryBarrierPending(*m_State, record->counterStamp, gl::kBarrierAtomicCounter);
    }
    else
    {
        gles::MemoryBarrierImmediate(*m_State, record->counterStamp, gl::kBarrierAtomicCounter);
        const bool ownsOld = record->stagingSlot >= 0 && m_Compute->counterSlots[record->stagingSlot] == record;
        if (ownsOld)
            staging.CopySubData(staging, static_cast<size_t>(record->stagingSlot) * 4, static_cast<size_t>(slot) * 4,
                                4);
        else
            staging.CopySubData(*record->counter, 0, static_cast<size_t>(slot) * 4, 4);
    }
    record->counterStamp = m_State->barrierCounter;
    if (record->stagingSlot >= 0 && record->stagingSlot != slot &&
        m_Compute->counterSlots[record->stagingSlot] == record)
        m_Compute->counterSlots[record->stagingSlot] = nullptr;
    occupant = record;
    record->stagingSlot = slot;
    // Reset once the slot is this buffer's, so the value the shader reads is the reset one.
    if (resetCounter)
        SetComputeBufferCounterValue(id, 0);
    m_Api->BindAtomicCounterBuffer(static_cast<uint32_t>(counterBinding), staging.GetBuffer());
}

void GfxDeviceGLES::BindRandomWriteBuffers()
{
    const GpuProgramParameters* params = m_State->activeParams;
    const size_t bufferParams = params ? params->GetBufferParams().size() : 0;
    for (int slot = 0; slot <= m_State->randomWriteMaxIndex; ++slot)
    {
        const ComputeBufferID id = m_State->randomWriteBuffers[slot];
        if (id.m_ID == 0 || static_cast<size_t>(slot) >= bufferParams)
            continue;
        const GpuProgramParameters::BufferParameter& parameter = params->GetBufferParams()[static_cast<size_t>(slot)];
        SetComputeBuffer(id, slot, parameter.counterIndex, parameter.counterOffset, true, false, true);
    }
}

// ---- Stereo ----

void GfxDeviceGLES::SetStereoTarget(int eye)
{
    // Only a stereo window has left and right back buffers; anywhere else the draw buffer
    // stays as it is (GL refuses the two names there).
    if (!m_Inited || !GetGraphicsCaps().hasStereo)
        return;
    const uint32_t buffer = eye == 1 ? ORVANE_GL_BACK_RIGHT : ORVANE_GL_BACK_LEFT;
    m_Api->BindFramebufferDrawBuffers(m_DefaultFramebuffer, 1, &buffer);
}
