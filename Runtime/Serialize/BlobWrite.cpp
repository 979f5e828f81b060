#include "Runtime/Serialize/BlobWrite.h"

#include "Runtime/Serialize/SerializationMetaFlags.h"

BlobWrite::BlobWrite(container& data, TransferInstructionFlags flags, int target)
    : m_Data(data), m_Swap((flags & kSwapEndianess) != 0), m_Is64Bit(IsBuildTarget64BitBlob(target))
{
    m_Flags = flags;
}

uint32_t BlobWrite::AlignedEnd(uint32_t alignment) const
{
    const uint32_t size = uint32_t(m_Data.size());
    return alignment > 1 ? (size + alignment - 1) / alignment * alignment : size;
}

void BlobWrite::Push(uint32_t size, const void* source, uint32_t alignment)
{
    const uint32_t start = AlignedEnd(alignment);
    const size_t old = m_Data.size();
    m_Data.resize_uninitialized(size_t(start) + size);
    std::memset(m_Data.data() + old, 0, m_Data.size() - old);
    m_Context.push_back({start, 0, source, size});
    m_PushPending = false;
}

void BlobWrite::WriteBytes(const void* bytes, uint32_t size)
{
    TypeContext& top = m_Context.back();
    // A structure never writes past its own size; a field beyond it would overwrite the next.
    if (top.position > top.size || size > top.size - top.position)
        return;
    std::memcpy(m_Data.data() + top.start + top.position, bytes, size);
    top.position += size;
}

void BlobWrite::WritePtrValueAtLocation(uint32_t position, uint64_t value)
{
    uint8_t bytes[8] = {};
    const uint32_t width = PointerWidth();
    for (uint32_t i = 0; i < width; ++i)
    {
        const uint32_t shift = 8 * (m_Swap ? width - 1 - i : i);
        bytes[i] = uint8_t(value >> shift);
    }
    if (size_t(position) + width <= m_Data.size())
        std::memcpy(m_Data.data() + position, bytes, width);
}

void BlobWrite::TransferPtrImpl(bool hasData, ReduceCopyData* reduceCopyData, uint32_t alignment)
{
    TypeContext& top = m_Context.back();
    const uint32_t position = top.start + top.position;
    const uint32_t target = AlignedEnd(alignment);
    WritePtrValueAtLocation(position, hasData ? uint64_t(target - position) : 0);
    if (reduceCopyData)
        *reduceCopyData = hasData ? ReduceCopyData{position, target, uint32_t(m_Data.size())} : ReduceCopyData{};
    top.position += PointerWidth();
    m_PushPending = hasData;
}

void BlobWrite::ReduceCopyImpl(const ReduceCopyData& data, uint32_t alignment)
{
    if (!m_ReduceCopy || data.ptrPosition == 0xFFFFF || data.targetPosition >= m_Data.size())
        return;
    const uint32_t step = alignment > 0 ? alignment : 1;
    const uint32_t length = uint32_t(m_Data.size()) - data.targetPosition;
    for (uint32_t at = 0; at < data.targetPosition; at += step)
    {
        if (uint64_t(at) + length > data.targetPosition)
            break;
        if (std::memcmp(m_Data.data() + at, m_Data.data() + data.targetPosition, length) == 0)
        {
            WritePtrValueAtLocation(data.ptrPosition, uint64_t(int64_t(at) - int64_t(data.ptrPosition)));
            m_Data.resize_uninitialized(data.blobSize);
            return;
        }
    }
}
