#include "Runtime/Serialize/BlobWrite.h"

#include "Runtime/Serialize/SerializationMetaFlags.h"

BlobWrite::BlobWrite(container& data, TransferInstructionFlags flags, int target)
    : m_Data(data), m_Swap((flags & kSwapEndianess) != 0), m_Is64Bit(IsBuildTarget64BitBlob(target))
{
    m_Flags = flags;
}

void BlobWrite::ReduceCopySearch(const ReduceCopyData& data, uint32_t alignment)
{
    if (data.ptrPosition == 0xFFFFF || data.targetPosition >= m_Data.size())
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
