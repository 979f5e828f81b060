/*
 * Manages Metal buffers that the CPU rewrites while the GPU may still be reading earlier frames.
 * Buffer copies and ring slots carry the frame of their last use, and one above g_SafeFrame means
 * the memory is replaced instead of overwritten. BufferMetal rotates between copies, while
 * ConstantBuffersMetal packs blocks of constants into a ring of buffers. For constants the order
 * is NewFrame, then for a block BeginAllocConstants, AllocConstantSpace for its stages,
 * EndAllocConstants, writes through StageData and BindBuffer.
 */
#include "Runtime/GfxDevice/metal/BuffersMetal.h"

#include "Platform/Metal/MetalCommandQueue.h"
#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace metal
{
std::shared_ptr<mtl::Buffer> CreateBuffer(const void* data, size_t size)
{
    if (g_Device == nullptr)
        return nullptr;
    return data != nullptr ? g_Device->NewBuffer(data, size) : g_Device->NewBuffer(size);
}

void UpdateBuffer(BufferDescriptor& descriptor, bool forceNew, const void* data, size_t size, size_t& outSize)
{
    // A missing buffer, another length or forceNew allocates; otherwise the bytes are written in
    // place, so the caller must first rule out that the GPU still reads them.
    if (!descriptor.buffer || descriptor.buffer->Length() != size || forceNew)
        descriptor.buffer = CreateBuffer(data, size);
    else if (data != nullptr && size != 0)
        std::memcpy(descriptor.buffer->Contents(), data, size);
    outSize = descriptor.buffer ? descriptor.buffer->Length() : 0;
}

void* BeginWriteBuffer(BufferDescriptor& descriptor, size_t offset, size_t size)
{
    // Subtracting from the length avoids overflow in offset + size. With length 256 and offset
    // 200, 56 bytes remain, so a write of 100 is refused.
    if (!descriptor.buffer || offset > descriptor.buffer->Length() || size > descriptor.buffer->Length() - offset)
    {
        metal::LogError("Metal: buffer write of %zu bytes at %zu lies outside the buffer", size, offset);
        return nullptr;
    }
    descriptor.writeOffset = static_cast<int32_t>(offset);
    descriptor.writeSize = static_cast<int32_t>(size);
    return static_cast<uint8_t*>(descriptor.buffer->Contents()) + offset;
}

void EndWriteBuffer(BufferDescriptor& descriptor, size_t)
{
    descriptor.writeOffset = -1;
    descriptor.writeSize = -1;
}
} // namespace metal

// ---- Vertex and index buffers ----
void BufferMetal::ProtectCurrentCopy(bool keepContents)
{
    metal::BufferDescriptor& copy = m_Copies[m_Current];
    const int frame = metal::g_FrameCounter.load(std::memory_order_relaxed);
    // With a last use in frame 10, the buffer is replaced while the safe frame is 9 and reused
    // once it is 10.
    if (copy.buffer && copy.lastUseFrame > metal::g_SafeFrame.load(std::memory_order_acquire))
    {
        // The GPU may still read the old buffer: it keeps its reference, we take a new one.
        const size_t length = copy.buffer->Length();
        copy.buffer = metal::CreateBuffer(keepContents ? copy.buffer->Contents() : nullptr, length);
    }
    copy.lastUseFrame = frame;
}

void BufferMetal::NotifyCircularBufferWrap()
{
    // The old contents are not carried over; the new buffer has the size recorded by the last
    // Update.
    m_Copies[m_Current].buffer = metal::CreateBuffer(nullptr, m_Size);
}

void BufferMetal::Update(GfxBufferMode mode, GfxBufferLabel label, const void* data, size_t size)
{
    // Existing memory is reused only for dynamic and circular buffers whose mode is unchanged.
    const bool forceNew =
        (m_HasMode && mode != m_Mode) || (mode != kGfxBufferModeDynamic && mode != kGfxBufferModeCircular);
    m_Dynamic = mode != kGfxBufferModeImmutable;
    const int copies = m_Dynamic ? kCopies : 1;
    for (int i = 0; i < copies; ++i)
    {
        metal::BufferDescriptor& copy = m_Copies[i];
        // Writing into a copy the GPU may still read would change a frame in flight.
        if (!forceNew && copy.buffer && copy.buffer->Length() == size &&
            copy.lastUseFrame > metal::g_SafeFrame.load(std::memory_order_acquire))
            copy.buffer.reset();
        metal::UpdateBuffer(copy, forceNew, data, size, m_Size);
    }
    if (!m_Dynamic)
    {
        for (int i = 1; i < kCopies; ++i)
            m_Copies[i] = metal::BufferDescriptor();
        // An immutable buffer lives in copy 0 alone, and writes go through m_Current, so the index
        // must return there.
        m_Current = 0;
    }
    m_Mode = mode;
    m_HasMode = true;
    m_Label = label;
}

void* BufferMetal::BeginWrite(size_t offset, size_t size)
{
    const int frame = metal::g_FrameCounter.load(std::memory_order_relaxed);
    // Only the first write of a frame moves a dynamic buffer to its next copy; later writes in
    // that frame reach the same one.
    if (m_Dynamic && m_LastRotationFrame != frame)
    {
        m_LastRotationFrame = frame;
        m_Current = (m_Current + 1) % kCopies;
        ProtectCurrentCopy(true);
    }
    return metal::BeginWriteBuffer(m_Copies[m_Current], offset, size);
}

void BufferMetal::EndWrite(size_t size)
{
    metal::EndWriteBuffer(m_Copies[m_Current], size);
}

// ---- Constant ring ----
ConstantBuffersMetal::ConstantBuffersMetal()
{
    PrepareNewBuffer();
}

void ConstantBuffersMetal::NewFrame()
{
    m_Slot = (m_Slot + 1) % kRingSize;
    PrepareNewBuffer();
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
    m_BlockSize = 0;
}

void ConstantBuffersMetal::PrepareNewBuffer()
{
    const int frame = metal::g_FrameCounter.load(std::memory_order_relaxed);
    // A slot the GPU may still read gets a new buffer rather than a wait. If creation fails,
    // m_Contents becomes null and so does the result of StageData.
    if (!m_Buffers[m_Slot] || m_LastUseFrame[m_Slot] > metal::g_SafeFrame.load(std::memory_order_acquire))
    {
        m_Buffers[m_Slot] = metal::CreateBuffer(nullptr, kBufferSize);
        if (m_Buffers[m_Slot])
            m_Buffers[m_Slot]->label = Format("ConstBuffer_%i", frame);
    }
    m_LastUseFrame[m_Slot] = frame;
    m_Contents = m_Buffers[m_Slot] ? static_cast<uint8_t*>(m_Buffers[m_Slot]->Contents()) : nullptr;
    m_CurrentOffset = 0;
}

void ConstantBuffersMetal::BeginAllocConstants()
{
    // Steps past the previous block before its size is cleared, so the constants of earlier draws
    // stay intact.
    m_CurrentOffset += m_BlockSize;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
    m_BlockSize = 0;
}

namespace
{
uint32_t RoundUpTo256(uint64_t value)
{
    // 100 becomes 256, 256 stays and 257 becomes 512. The 64-bit sum keeps the addition from
    // wrapping.
    return static_cast<uint32_t>((value + 255) & ~uint64_t(255));
}
} // namespace

void ConstantBuffersMetal::AllocConstantSpace(int shaderType, uint32_t size)
{
    if (shaderType <= 0 || shaderType >= 6)
        return;
    // A block larger than a whole buffer cannot be placed anywhere.
    if (size > kBufferSize || RoundUpTo256(uint64_t(m_BlockSize) + size) > kBufferSize)
    {
        metal::LogError("Metal: constant block of %u bytes does not fit a constant buffer", size);
        return;
    }
    // Stages are laid out from 256-byte boundaries: 100 bytes for stage 1 take offset 0, then 300
    // for stage 2 take offset 256 and the block grows to 768.
    m_StageOffsets[shaderType] = m_BlockSize;
    m_StageSizes[shaderType] = size;
    m_BlockSize = RoundUpTo256(uint64_t(m_BlockSize) + size);
}

// Fetch StageData pointers only after this call, since a move changes both buffer and offset and
// copies nothing.
void ConstantBuffersMetal::EndAllocConstants()
{
    m_BlockSize = RoundUpTo256(m_BlockSize);
    if (uint64_t(m_CurrentOffset) + m_BlockSize > kBufferSize)
    {
        // Earlier draws of this frame still read the full buffer: the block starts a fresh one.
        m_Buffers[m_Slot].reset();
        PrepareNewBuffer();
    }
}

void ConstantBuffersMetal::BindBuffer(int shaderType, int index)
{
    if (metal::g_CurrentEncoder == nullptr || !m_Buffers[m_Slot])
        return;
    if (shaderType == 1)
        metal::g_CurrentEncoder->SetVertexBuffer(m_Buffers[m_Slot], m_CurrentOffset + m_StageOffsets[1], 0);
    else
        metal::g_CurrentEncoder->SetFragmentBuffer(m_Buffers[m_Slot], m_CurrentOffset + m_StageOffsets[2], 0);
}

// Gives the next draw its own copy of the current constants, so it can change some without
// altering earlier draws. Bind again afterwards, as the offset or the buffer has changed.
void ConstantBuffersMetal::CopyPreviousBlockForNewDrawCall()
{
    if (m_BlockSize == 0 || m_Contents == nullptr)
        return;
    const uint8_t* previous = m_Contents + m_CurrentOffset;
    const uint32_t next = m_CurrentOffset + m_BlockSize;
    if (uint64_t(next) + m_BlockSize > kBufferSize)
    {
        // The old buffer stays alive for the draws that read it; the block moves to a fresh one.
        std::shared_ptr<mtl::Buffer> keep = m_Buffers[m_Slot];
        m_Buffers[m_Slot].reset();
        // Worked out before PrepareNewBuffer sets m_CurrentOffset to 0.
        previous = static_cast<const uint8_t*>(keep->Contents()) + m_CurrentOffset;
        PrepareNewBuffer();
        if (m_Contents != nullptr)
            std::memcpy(m_Contents, previous, m_BlockSize);
        return;
    }
    // The target lies a full block ahead, so the two ranges cannot overlap.
    std::memcpy(m_Contents + next, previous, m_BlockSize);
    m_CurrentOffset = next;
}

void ConstantBuffersMetal::Clear()
{
    // StageData returns null from here until a buffer is prepared again, as NewFrame does.
    for (std::shared_ptr<mtl::Buffer>& b : m_Buffers)
        b.reset();
    m_Contents = nullptr;
    m_CurrentOffset = 0;
    m_BlockSize = 0;
    m_Slot = 0;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
    std::memset(m_LastUseFrame, 0, sizeof(m_LastUseFrame));
}

uint8_t* ConstantBuffersMetal::StageData(int shaderType) const
{
    if (m_Contents == nullptr || shaderType <= 0 || shaderType >= 6)
        return nullptr;
    return m_Contents + m_CurrentOffset + m_StageOffsets[shaderType];
}

uint32_t ConstantBuffersMetal::StageSize(int shaderType) const
{
    return shaderType > 0 && shaderType < 6 ? m_StageSizes[shaderType] : 0;
}
