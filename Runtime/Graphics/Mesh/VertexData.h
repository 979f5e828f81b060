#pragma once
// Vertex data: up to eight channels interleaved in up to four streams of one block. The
// layout rule places channels in streams (every stream 16-byte aligned, vertices packed);
// CopyVertexDataChannels converts between two layouts; VertexData owns a block that always
// ends in 16 zero bytes, so vector code may read whole 16-byte groups past a stream's end.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstddef>
#include <cstdint>

enum ShaderChannel : int
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTexCoord2 = 5,
    kShaderChannelTexCoord3 = 6,
    kShaderChannelTangent = 7,
    kShaderChannelCount = 8,
};

enum
{
    kMaxVertexStreams = 4,
    kAllTexCoordChannelsMask = 0x78,
    kAllShaderChannelsMask = 0xFF,
    // Bytes past the data that every block holds as zeros.
    kVertexDataPadding = 16,
    kVertexDataAlignment = 32,
    kVertexStreamAlignment = 16,
};

extern const char* const kShaderChannelName[kShaderChannelCount];

enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2, // unsigned bytes, value / 255
    kChannelFormatByte = 3,  // signed bytes, value / 127
    kChannelFormatUInt32 = 4,
    kChannelFormatCount = 5,
};

extern const uint8_t kVertexChannelFormatSizes[kChannelFormatCount];
inline uint32_t GetChannelFormatSize(uint32_t format)
{
    return format < kChannelFormatCount ? kVertexChannelFormatSizes[format] : 0;
}

struct ChannelInfo
{
    DECLARE_SERIALIZE_NO_PPTR(ChannelInfo)
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0; // 0: the channel is absent
    bool IsValid() const { return dimension != 0; }
    uint32_t CalcSize() const { return GetChannelFormatSize(format) * dimension; }
};

struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;
};

struct ChannelFormatDimension
{
    uint8_t format;
    uint8_t dimension;
};

struct VertexChannelsLayout
{
    using Channel = ChannelFormatDimension;
    Channel channels[kShaderChannelCount];
};

struct VertexStreamsLayout
{
    uint32_t channelMasks[kMaxVertexStreams];
};

// The eight channel records of a layout as one value, ordered bytewise.
struct VertexChannelsInfo
{
    ChannelInfo channels[kShaderChannelCount];
    bool operator<(const VertexChannelsInfo& o) const;
    bool operator==(const VertexChannelsInfo& o) const;
};

namespace VertexLayouts
{
extern const VertexChannelsLayout kVertexChannelsDefault;
extern const VertexStreamsLayout kVertexStreamsDefault;
extern const VertexStreamsLayout kVertexStreamsSkinnedHotColdSplit;
} // namespace VertexLayouts

// Bytes one element of a channel takes in the layout.
inline uint32_t GetChannelByteSize(const ChannelFormatDimension& channel)
{
    return GetChannelFormatSize(channel.format) * channel.dimension;
}

// Describes vertex data it may or may not own.
class VertexDataInfo
{
public:
    // Recomputes the whole layout by the layout rule; the data is not touched.
    void UpdateStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                       const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);
    // Describes a caller's array holding one channel in stream 0.
    void SetAsSingleChannel(void* data, uint32_t vertexCount, ShaderChannel channel, ChannelFormatDimension format);

    VertexChannelsLayout GetChannelsLayout() const;
    VertexStreamsLayout GetStreamsLayout() const;

    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetDataPtr() const { return m_Data; }
    bool HasChannel(int channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    uint32_t GetChannelStride(int channel) const { return m_Streams[m_Channels[channel].stream].stride; }
    // The channel's bytes of the first vertex; null when absent or when there is no block.
    uint8_t* GetChannelDataPtr(int channel) const
    {
        if (!HasChannel(channel) || m_Data == nullptr)
            return nullptr;
        const ChannelInfo& c = m_Channels[channel];
        return m_Data + m_Streams[c.stream].offset + c.offset;
    }
    VertexChannelsInfo GetChannelsInfo() const;

protected:
    void SetLayout(const ChannelInfo* channels, const StreamInfo* streams, uint32_t mask, uint32_t vertexSize,
                   uint32_t vertexCount, uint32_t dataSize);

    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint32_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
};

class VertexData : public VertexDataInfo
{
public:
    DECLARE_SERIALIZE_NO_PPTR(VertexData)

    VertexData() = default;
    // A copy of the masked channels with the source's streams layout and formats.
    VertexData(const VertexData& source, uint32_t copyChannels);
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;
    ~VertexData() { Deallocate(); }

    // A zero-filled block of size + 16 bytes, 32-byte aligned.
    static uint8_t* AllocateMemory(size_t size);
    static void FreeMemory(uint8_t* data);

    // Changes count and layout, keeping the data of channels present before and after.
    void Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const VertexStreamsLayout& streams,
                const VertexChannelsLayout& channels);
    // Resize for a writer that fills every byte of the block itself: from no block, the new
    // one's bytes are left as they come, only the 16 bytes past its end are zeroed. With a block
    // (whose data would be kept) it is Resize.
    void ResizeForOverwrite(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                            const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);
    // The state a copy of other followed by a resize to no vertices has (other's layout rebuilt
    // by the layout rule, no vertices); this data's block is kept aside for the next allocation.
    void ResetToEmptyCopyOf(const VertexDataInfo& other);
    // Frees the block (and any block kept for reuse); the layout and counts stay.
    void Deallocate();
    void SwapEndianess();
    void Swap(VertexData& other);
    // Whether the last read refused the stored data (and so left the vertex data empty).
    bool LastReadRefused() const { return m_LastReadRefused; }

private:
    // A block of a resize to 0 vertices, reused by the next allocation that fits, so a refill
    // of an unchanged layout allocates nothing.
    uint8_t* TakeBlock(uint32_t size, bool zeroed = true);
    uint8_t* m_Spare = nullptr;
    uint32_t m_SpareSize = 0;
    bool m_LastReadRefused = false;

    // Takes the layout of stored records (read step 2 and 3); false when they are refused.
    bool ApplyStoredLayout(uint32_t storedMask, uint32_t storedCount, const ChannelInfo* records, size_t recordCount);
};

// What the batching code copies out of a mesh: its layout, block and counts.
struct VertexBufferData
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    uint8_t* buffer = nullptr;
    uint32_t bufferSize = 0;
    uint32_t vertexCount = 0;
};

// The batching view of vertex data: its layout, block and counts.
void GetVertexBufferData(const VertexData& vertices, VertexBufferData& out);

// Elements of one channel, stride bytes apart; a null iterator when the channel is absent.
template<class T>
class StrideIterator
{
public:
    StrideIterator() = default;
    StrideIterator(void* data, uint32_t stride) : m_Data(static_cast<uint8_t*>(data)), m_Stride(stride) {}
    T& operator*() const { return *reinterpret_cast<T*>(m_Data); }
    T* operator->() const { return reinterpret_cast<T*>(m_Data); }
    T& operator[](size_t i) const { return *reinterpret_cast<T*>(m_Data + i * m_Stride); }
    StrideIterator& operator++()
    {
        m_Data += m_Stride;
        return *this;
    }
    StrideIterator operator+(size_t n) const { return StrideIterator(m_Data + n * m_Stride, m_Stride); }
    bool operator==(const StrideIterator& o) const { return m_Data == o.m_Data; }
    bool operator!=(const StrideIterator& o) const { return m_Data != o.m_Data; }
    bool IsNull() const { return m_Data == nullptr; }
    uint32_t GetStride() const { return m_Stride; }

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Stride = 0;
};

// Copies and converts the masked channels from one layout into another.
void CopyVertexDataChannels(uint32_t vertexCount, uint32_t channelMask, const VertexDataInfo& source,
                            VertexDataInfo& dest);
// One stored component as a float by the conversion rules (0 for format 4).
float ReadVertexComponentAsFloat(const uint8_t* component, uint32_t format);
// Copies count elements of size bytes between two strided arrays.
void CopyStridedElements(uint32_t count, const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride,
                         uint32_t size);
// Fills a vertex range of the masked channels with defaults: 0xFF bytes for colour, zeros else.
void ClearVertexDataChannels(uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask, VertexDataInfo& data);
// Sum of the sizes of the masked channels; fills each present channel's running offset.
uint32_t CalculateVertexSize(uint32_t channelMask, const VertexChannelsLayout& layout, uint32_t* offsets = nullptr);
// Packs the masked channels into stream 0 in channel order; returns the vertex size.
uint32_t BuildSingleStreamChannelInfo(uint32_t channelMask, const VertexChannelsLayout& layout,
                                      VertexChannelsInfo& out);
// Two layouts: a channel in mask A takes layout A's format, else layout B's.
uint32_t BuildSingleStreamChannelInfo(uint32_t maskA, const VertexChannelsLayout& layoutA, uint32_t maskB,
                                      const VertexChannelsLayout& layoutB, VertexChannelsInfo& out);
