/*
 * Lays out interleaved vertex streams, converts channels between formats and owns the memory block
 * behind them. UpdateStreams and stored data both go through PlanLayout, which works out offsets,
 * strides and sizes without touching vertex bytes, and SetLayout then stores the plan. Resize
 * keeps a snapshot of the old description, plans the new one, gets a block and moves the shared
 * channels across with CopyChannels. A block given up by emptying the data waits in m_Spare until
 * TakeBlock reuses it. Reading rebuilds the layout from the channel records and accepts the bytes
 * if their count agrees.
 */
#include "Runtime/Graphics/Mesh/VertexData.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FloatToHalfConverter.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

#include <Imath/half.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

// The position in this list is the channel's index and its bit in every channel mask, so tangent
// is index 7 and mask 0x80.
const char* const kShaderChannelName[kShaderChannelCount] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                                             "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};

// Bytes per component, indexed by channel format, so the order must follow the format enumeration.
// Three floats take 3 · 4 = 12 bytes.
const uint8_t kVertexChannelFormatSizes[kChannelFormatCount] = {4, 2, 1, 1, 4};

namespace VertexLayouts
{
// Indexed by channel. With all eight in one stream the offsets are 0, 12, 24, 28, 36, 44, 52 and
// 60, and the vertex takes 76 bytes.
const VertexChannelsLayout kVertexChannelsDefault = {{
    {kChannelFormatFloat, 3}, // position
    {kChannelFormatFloat, 3}, // normal
    {kChannelFormatColor, 4}, // colour
    {kChannelFormatFloat, 2}, // texture coordinate 0
    {kChannelFormatFloat, 2}, // texture coordinate 1
    {kChannelFormatFloat, 2}, // texture coordinate 2
    {kChannelFormatFloat, 2}, // texture coordinate 3
    {kChannelFormatFloat, 4}, // tangent
}};
// One mask per stream; here every channel goes to stream 0 and the other streams stay empty.
const VertexStreamsLayout kVertexStreamsDefault = {{0xFF, 0, 0, 0}};
// What skinning rewrites (position, normal, tangent) apart from what it leaves alone.
const VertexStreamsLayout kVertexStreamsSkinnedHotColdSplit = {{0x83, 0x7C, 0, 0}};
} // namespace VertexLayouts

// A plain byte order, good for sorted lookups but without meaning as a size or priority. Absent
// channels take part as well, so they must hold default values for equal layouts to compare equal.
bool VertexChannelsInfo::operator<(const VertexChannelsInfo& o) const
{
    return std::memcmp(channels, o.channels, sizeof(channels)) < 0;
}

bool VertexChannelsInfo::operator==(const VertexChannelsInfo& o) const
{
    return std::memcmp(channels, o.channels, sizeof(channels)) == 0;
}

template<class TransferFunction>
void ChannelInfo::Transfer(TransferFunction& transfer)
{
    // The names and their order are part of the stored form; changing either affects how existing
    // data is read.
    transfer.Transfer(stream, "stream", kHideInEditorMask);
    transfer.Transfer(offset, "offset", kHideInEditorMask);
    transfer.Transfer(format, "format", kHideInEditorMask);
    transfer.Transfer(dimension, "dimension", kHideInEditorMask);
}
INSTANTIATE_TEMPLATE_TRANSFER(ChannelInfo)

// ---- Layouts ----

namespace
{
// The layout rule in 64 bits, so a caller can refuse what would not fit before applying it.
struct LayoutPlan
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    uint32_t currentChannels = 0;
    uint32_t vertexSize = 0;
    // Kept in 64 bits so that ApplyStoredLayout can see a total that would wrap in the 32-bit
    // m_DataSize.
    uint64_t dataSize = 0;
    bool strideOverflow = false;
};

// Places the requested channels stream by stream, in channel order inside each stream. It reads
// the old channel table but writes just the plan, so a caller can drop the result and keep its
// state.
void PlanLayout(LayoutPlan& plan, const ChannelInfo* oldChannels, uint32_t oldMask, uint32_t vertexCount,
                uint32_t addChannels, uint32_t removeChannels, const VertexStreamsLayout& streams,
                const VertexChannelsLayout& layout)
{
    // Additions are applied after removals, so a channel named in both masks ends up present.
    const uint32_t requested = ((oldMask & ~removeChannels) | addChannels) & kAllShaderChannelsMask;
    uint64_t running = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = plan.streams[s];
        stream = StreamInfo();
        // A requested channel that no stream mask names gets no place and drops out of
        // currentChannels.
        const uint32_t mask = requested & streams.channelMasks[s];
        if (mask == 0)
            continue;
        plan.currentChannels |= mask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            // An added channel takes its format from the layout, even if it existed before. A
            // channel that is merely kept stays in its old format, whatever the layout says.
            ChannelInfo info = (addChannels & (1u << c)) != 0
                                   ? ChannelInfo{0, 0, layout.channels[c].format, layout.channels[c].dimension}
                                   : oldChannels[c];
            info.stream = static_cast<uint8_t>(s);
            // Offsets are stored in one byte, so an offset above 255 is flagged here and a stride
            // above 255 after the loop.
            info.offset = static_cast<uint8_t>(stride);
            if (stride > 255)
                plan.strideOverflow = true;
            stride += info.CalcSize();
            plan.channels[c] = info;
        }
        if (stride > 255)
            plan.strideOverflow = true;
        // Rounds the start of each non-empty stream up to the alignment; the mask trick needs a
        // power of two. The end of the last stream is not rounded, so dataSize ends with the last
        // vertex.
        running = (running + kVertexStreamAlignment - 1) & ~uint64_t(kVertexStreamAlignment - 1);
        stream.channelMask = mask;
        // Clamped so that the narrowing cannot wrap to a small offset; dataSize still carries the
        // true total.
        stream.offset = static_cast<uint32_t>(std::min<uint64_t>(running, 0xFFFFFFFFu));
        stream.stride = static_cast<uint8_t>(stride);
        running += static_cast<uint64_t>(stride) * vertexCount;
        plan.vertexSize += stride;
    }
    // Absent channels return to defaults, because layouts are compared byte by byte in Resize and
    // in VertexChannelsInfo.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((plan.currentChannels & (1u << c)) == 0)
            plan.channels[c] = ChannelInfo();
    plan.dataSize = running;
}
} // namespace

// Changes the description alone; m_Data is neither resized nor moved, so whoever calls this must
// bring the block in line.
void VertexDataInfo::UpdateStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                                   const VertexStreamsLayout& streams, const VertexChannelsLayout& channels)
{
    // Planned into a local because PlanLayout reads m_Channels, which SetLayout then overwrites.
    LayoutPlan plan;
    PlanLayout(plan, m_Channels, m_CurrentChannels, vertexCount, addChannels, removeChannels, streams, channels);
    SetLayout(plan.channels, plan.streams, plan.currentChannels, plan.vertexSize, vertexCount,
              static_cast<uint32_t>(plan.dataSize));
}

// Stores a finished layout as given, without checking it and without touching m_Data.
void VertexDataInfo::SetLayout(const ChannelInfo* channels, const StreamInfo* streams, uint32_t mask,
                               uint32_t vertexSize, uint32_t vertexCount, uint32_t dataSize)
{
    std::memcpy(m_Channels, channels, sizeof(m_Channels));
    std::memcpy(m_Streams, streams, sizeof(m_Streams));
    m_CurrentChannels = mask;
    m_VertexSize = vertexSize;
    m_VertexCount = vertexCount;
    m_DataSize = dataSize;
}

// Describes caller memory as one tightly packed channel in stream 0. The pointer is stored, not
// copied, so the memory must outlive this description. A hundred vertices of three floats give a
// stride of 12 and a size of 1200.
void VertexDataInfo::SetAsSingleChannel(void* data, uint32_t vertexCount, ShaderChannel channel,
                                        ChannelFormatDimension format)
{
    for (ChannelInfo& c : m_Channels)
        c = ChannelInfo();
    for (StreamInfo& s : m_Streams)
        s = StreamInfo();
    ChannelInfo& info = m_Channels[channel];
    info.format = format.format;
    info.dimension = format.dimension;
    m_CurrentChannels = 1u << channel;
    m_Streams[0].channelMask = m_CurrentChannels;
    m_Streams[0].stride = static_cast<uint8_t>(info.CalcSize());
    m_VertexSize = m_Streams[0].stride;
    m_Data = static_cast<uint8_t*>(data);
    m_VertexCount = vertexCount;
    m_DataSize = vertexCount * m_VertexSize;
}

// Keeps formats and dimensions and drops placement; together with GetStreamsLayout this is what
// UpdateStreams needs to work out the offsets again.
VertexChannelsLayout VertexDataInfo::GetChannelsLayout() const
{
    VertexChannelsLayout layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
    return layout;
}

VertexStreamsLayout VertexDataInfo::GetStreamsLayout() const
{
    VertexStreamsLayout layout;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        layout.channelMasks[s] = m_Streams[s].channelMask;
    return layout;
}

VertexChannelsInfo VertexDataInfo::GetChannelsInfo() const
{
    VertexChannelsInfo info;
    std::memcpy(info.channels, m_Channels, sizeof(m_Channels));
    return info;
}

// Adds up the masked channels as if they were packed in one stream. Mask 0x83 with the default
// formats gives offsets 0, 12 and 24 and returns 40.
uint32_t CalculateVertexSize(uint32_t channelMask, const VertexChannelsLayout& layout, uint32_t* offsets)
{
    uint32_t size = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        // Entries of channels outside the mask are left as the caller had them.
        if (offsets != nullptr)
            offsets[c] = size;
        size += GetChannelByteSize(layout.channels[c]);
    }
    return size;
}

// Packs the union of both masks into stream 0 and returns the stride. Where both hold a channel,
// layout A decides its format: with a float3 position in A, and position and colour in B, the
// colour sits at offset 12 and the result is 16.
uint32_t BuildSingleStreamChannelInfo(uint32_t maskA, const VertexChannelsLayout& layoutA, uint32_t maskB,
                                      const VertexChannelsLayout& layoutB, VertexChannelsInfo& out)
{
    out = VertexChannelsInfo();
    uint32_t offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const bool inA = (maskA & (1u << c)) != 0;
        if (!inA && (maskB & (1u << c)) == 0)
            continue;
        const ChannelFormatDimension& f = inA ? layoutA.channels[c] : layoutB.channels[c];
        ChannelInfo& info = out.channels[c];
        info.stream = 0;
        info.offset = static_cast<uint8_t>(offset);
        info.format = f.format;
        info.dimension = f.dimension;
        offset += GetChannelByteSize(f);
    }
    return offset;
}

uint32_t BuildSingleStreamChannelInfo(uint32_t channelMask, const VertexChannelsLayout& layout, VertexChannelsInfo& out)
{
    // An empty second mask adds nothing, so the second layout is not consulted.
    return BuildSingleStreamChannelInfo(channelMask, layout, 0, layout, out);
}

// ---- Conversion ----

namespace
{
uint8_t FloatToSignedByte(float v)
{
    const float clamped = std::min(std::max(v, -1.0f), 1.0f);
    // Adding 0.5 before the floor rounds to nearest, with halves going up: 0.5 gives 64 and -0.5
    // gives -63. The clamp keeps the result within -127 to 127.
    const float scaled = std::floor(clamped * 127.0f + 0.5f);
    // NaN survives the clamp above as NaN; it becomes 0.
    const int value = scaled == scaled ? static_cast<int>(scaled) : 0;
    return static_cast<uint8_t>(static_cast<int8_t>(value));
}

// Whether a pair of formats converts (different formats only).
bool CanConvert(uint8_t from, uint8_t to)
{
    // Raw integers have no float reading here, so they are refused in both directions.
    if (from == kChannelFormatUInt32 || to == kChannelFormatUInt32)
        return false;
    // Everything below reads to float; only float, colour bytes and signed bytes are written.
    return to == kChannelFormatFloat ||
           ((to == kChannelFormatColor || to == kChannelFormatByte) && from == kChannelFormatFloat);
}

template<uint32_t kSize>
void CopyFixed(uint32_t count, const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride)
{
    for (uint32_t v = 0; v < count; ++v, src += srcStride, dst += dstStride)
        std::memcpy(dst, src, kSize);
}

void CopyChannelSameFormat(uint32_t count, const uint8_t* src, uint32_t srcStride, uint32_t srcSize, uint8_t* dst,
                           uint32_t dstStride, uint32_t dstSize)
{
    // A narrower destination drops the source's last components, and a wider one gets zeros. Two
    // half floats growing to four copy 4 bytes and clear 4. Floats that grow do not come here;
    // CopyChannels converts those.
    const uint32_t copied = std::min(srcSize, dstSize);
    const uint32_t zeroed = dstSize - copied;
    if (zeroed == 0)
    {
        CopyStridedElements(count, src, srcStride, dst, dstStride, copied);
        return;
    }
    for (uint32_t v = 0; v < count; ++v, src += srcStride, dst += dstStride)
    {
        std::memcpy(dst, src, copied);
        std::memset(dst + copied, 0, zeroed);
    }
}
} // namespace

void CopyStridedElements(uint32_t count, const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride,
                         uint32_t size)
{
    // With no gaps on either side the elements form one run, so a single copy does. Otherwise the
    // bytes between destination elements, which belong to other channels, are left alone.
    if (srcStride == size && dstStride == size)
    {
        std::memcpy(dst, src, size_t(count) * size);
        return;
    }
    // Fixed sizes become plain moves.
    switch (size)
    {
    case 4:
        return CopyFixed<4>(count, src, srcStride, dst, dstStride);
    case 8:
        return CopyFixed<8>(count, src, srcStride, dst, dstStride);
    case 12:
        return CopyFixed<12>(count, src, srcStride, dst, dstStride);
    case 16:
        return CopyFixed<16>(count, src, srcStride, dst, dstStride);
    default:
        for (uint32_t v = 0; v < count; ++v, src += srcStride, dst += dstStride)
            std::memcpy(dst, src, size);
    }
}

namespace
{
template<uint8_t kFormat>
float ReadAs(const uint8_t* p)
{
    if constexpr (kFormat == kChannelFormatFloat)
    {
        float f;
        // Copied rather than dereferenced, since a component may lie at an address not aligned for
        // its type.
        std::memcpy(&f, p, 4);
        return f;
    }
    else if constexpr (kFormat == kChannelFormatFloat16)
    {
        uint16_t h;
        std::memcpy(&h, p, 2);
        return imath_half_to_float(h);
    }
    else if constexpr (kFormat == kChannelFormatColor)
    {
        return static_cast<float>(*p) / 255.0f;
    }
    else
    {
        // 127 reads as about 1 and -128 as slightly below -1, about -1.008. Integer formats would
        // end up here too, so callers filter them out first.
        return static_cast<float>(static_cast<int8_t>(*p)) * (1.0f / 127.0f);
    }
}

// Formats other than float and colour are written as signed bytes, which is why CanConvert must
// admit no further destinations.
template<uint8_t kFormat>
void WriteAs(uint8_t* p, float value)
{
    if constexpr (kFormat == kChannelFormatFloat)
        std::memcpy(p, &value, 4);
    else if constexpr (kFormat == kChannelFormatColor)
        *p = ColorRGBA32::ToByte(value);
    else
        *p = FloatToSignedByte(value);
}

// One loop per format pair, so the per-component work inlines.
template<uint8_t kFrom, uint8_t kTo>
void ConvertTyped(uint32_t count, const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride,
                  uint32_t copied, uint32_t dimension, float fourth)
{
    // Component sizes in bytes, which have to agree with kVertexChannelFormatSizes.
    constexpr uint32_t kSrc = kFrom == kChannelFormatFloat ? 4 : kFrom == kChannelFormatFloat16 ? 2 : 1;
    constexpr uint32_t kDst = kTo == kChannelFormatFloat ? 4 : 1;
    for (uint32_t v = 0; v < count; ++v, src += srcStride, dst += dstStride)
    {
        for (uint32_t k = 0; k < copied; ++k)
            WriteAs<kTo>(dst + k * kDst, ReadAs<kFrom>(src + k * kSrc));
        // Components the source lacks are filled in: a position (1, 2, 3) widened to four becomes
        // (1, 2, 3, 1), while another channel gets 0 as its fourth.
        for (uint32_t k = copied; k < dimension; ++k)
            WriteAs<kTo>(dst + k * kDst, k == 3 ? fourth : 0.0f);
    }
}

void CopyChannelConverted(uint32_t count, int channel, const uint8_t* src, uint32_t srcStride, const ChannelInfo& from,
                          uint8_t* dst, uint32_t dstStride, const ChannelInfo& to)
{
    const uint32_t copied = std::min(from.dimension, to.dimension);
    const float fourth = channel == kShaderChannelVertex ? 1.0f : 0.0f;
    // Bundled once so that each case below names nothing but its pair of formats.
    const auto args = std::make_tuple(count, src, srcStride, dst, dstStride, copied, uint32_t(to.dimension), fourth);
    if (to.format == kChannelFormatFloat)
    {
        switch (from.format)
        {
        case kChannelFormatFloat:
            return std::apply(ConvertTyped<kChannelFormatFloat, kChannelFormatFloat>, args);
        case kChannelFormatFloat16:
            return std::apply(ConvertTyped<kChannelFormatFloat16, kChannelFormatFloat>, args);
        case kChannelFormatColor:
            return std::apply(ConvertTyped<kChannelFormatColor, kChannelFormatFloat>, args);
        // Signed bytes are what remains, since CanConvert has refused integers before this point.
        default:
            return std::apply(ConvertTyped<kChannelFormatByte, kChannelFormatFloat>, args);
        }
    }
    // Destinations other than float are reached from float sources alone, by the rule in
    // CanConvert.
    if (to.format == kChannelFormatColor)
        return std::apply(ConvertTyped<kChannelFormatFloat, kChannelFormatColor>, args);
    std::apply(ConvertTyped<kChannelFormatFloat, kChannelFormatByte>, args);
}

// Copies each masked channel from its place in one layout to its place in the other. The source
// must hold every channel in the mask, as its stream index is used unchecked, and the two blocks
// must not overlap.
void CopyChannels(uint32_t count, uint32_t mask, const StreamInfo* srcStreams, const ChannelInfo* srcChannels,
                  const uint8_t* srcData, const StreamInfo* dstStreams, const ChannelInfo* dstChannels,
                  uint8_t* dstData)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        const ChannelInfo& from = srcChannels[c];
        const ChannelInfo& to = dstChannels[c];
        // A channel the destination lacks is skipped without an error.
        if (!to.IsValid())
            continue;
        const StreamInfo& ss = srcStreams[from.stream];
        const StreamInfo& ds = dstStreams[to.stream];
        const uint8_t* src = srcData + ss.offset + from.offset;
        uint8_t* dst = dstData + ds.offset + to.offset;
        // A float channel growing a fourth component takes the default (w = 1 for positions);
        // every other same-format pair is a byte copy.
        const bool growsFloat = from.format == kChannelFormatFloat && to.dimension > from.dimension;
        // The same format with equal or fewer float components is a byte copy. A format pair that
        // cannot be converted reports an error and leaves the destination bytes as they were.
        if (from.format == to.format && !growsFloat)
            CopyChannelSameFormat(count, src, ss.stride, from.CalcSize(), dst, ds.stride, to.CalcSize());
        else if (growsFloat || CanConvert(from.format, to.format))
            CopyChannelConverted(count, c, src, ss.stride, from, dst, ds.stride, to);
        else
            ErrorString("Unsupported conversion of vertex formats");
    }
}
} // namespace

float ReadVertexComponentAsFloat(const uint8_t* component, uint32_t format)
{
    switch (format)
    {
    case kChannelFormatFloat:
        return ReadAs<kChannelFormatFloat>(component);
    case kChannelFormatFloat16:
        return ReadAs<kChannelFormatFloat16>(component);
    case kChannelFormatColor:
        return ReadAs<kChannelFormatColor>(component);
    case kChannelFormatByte:
        return ReadAs<kChannelFormatByte>(component);
    // Integer and unknown formats read as zero rather than being taken for signed bytes.
    default:
        return 0.0f;
    }
}

void CopyVertexDataChannels(uint32_t vertexCount, uint32_t channelMask, const VertexDataInfo& source,
                            VertexDataInfo& dest)
{
    uint8_t* dstData = dest.GetDataPtr();
    if (dstData == nullptr)
        return;
    // Limited to what the source holds, as CopyChannels requires.
    const uint32_t present = channelMask & source.GetChannelMask();
    if (source.GetDataPtr() != nullptr)
        CopyChannels(vertexCount, present, source.GetStreams(), source.GetChannels(), source.GetDataPtr(),
                     dest.GetStreams(), dest.GetChannels(), dstData);
    // An absent source channel reads as zeros.
    const uint32_t missing = channelMask & dest.GetChannelMask() & ~(source.GetDataPtr() != nullptr ? present : 0u);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((missing & (1u << c)) == 0)
            continue;
        const ChannelInfo& to = dest.GetChannel(c);
        uint8_t* dst = dest.GetChannelDataPtr(c);
        const uint32_t stride = dest.GetChannelStride(c);
        for (uint32_t v = 0; v < vertexCount; ++v, dst += stride)
            std::memset(dst, 0, to.CalcSize());
    }
}

void ClearVertexDataChannels(uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask, VertexDataInfo& data)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        // Channels not asked for, and those without data, give a null base and are skipped.
        uint8_t* base = (channelMask & (1u << c)) != 0 ? data.GetChannelDataPtr(c) : nullptr;
        if (base == nullptr)
            continue;
        const uint32_t stride = data.GetChannelStride(c);
        const uint32_t size = data.GetChannel(c).CalcSize();
        // White for colours in any format (a float colour then reads as NaN bits).
        const int fill = c == kShaderChannelColor ? 0xFF : 0x00;
        // Widened before the multiplication so the byte offset is not limited to 32 bits.
        uint8_t* p = base + static_cast<size_t>(firstVertex) * stride;
        for (uint32_t v = 0; v < vertexCount; ++v, p += stride)
            std::memset(p, fill, size);
    }
}

// ---- VertexData ----

uint8_t* VertexData::AllocateMemory(size_t size)
{
    // The block is larger than the size asked for: the padding lies behind the vertex data and is
    // not counted in m_DataSize. It is cleared along with the rest.
    auto* block =
        static_cast<uint8_t*>(ORVANE_MALLOC_ALIGNED(kMemVertexData, size + kVertexDataPadding, kVertexDataAlignment));
    std::memset(block, 0, size + kVertexDataPadding);
    return block;
}

void VertexData::FreeMemory(uint8_t* data)
{
    if (data != nullptr)
        ORVANE_FREE(kMemVertexData, data);
}

VertexData::VertexData(const VertexData& source, uint32_t copyChannels)
{
    const VertexChannelsLayout formats = source.GetChannelsLayout();
    // The channels are passed as added, so their formats come from the source and not from this
    // object's own table.
    UpdateStreams(source.m_VertexCount, copyChannels & source.m_CurrentChannels, 0, source.GetStreamsLayout(), formats);
    // The copy then has the source's vertex count and layout but no block, like the source.
    if (source.m_Data == nullptr)
        return;
    m_Data = AllocateMemory(m_DataSize);
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyVertexDataChannels(m_VertexCount, m_CurrentChannels, source, *this);
}

// Frees the current block and the spare but leaves the layout fields alone. Transfer relies on
// that when it compares m_DataSize after this call.
void VertexData::Deallocate()
{
    FreeMemory(m_Data);
    m_Data = nullptr;
    FreeMemory(m_Spare);
    m_Spare = nullptr;
    m_SpareSize = 0;
}

// Hands out a block for size bytes plus padding, which the caller then owns. Without zeroed, a
// reused block still holds old vertex bytes.
uint8_t* VertexData::TakeBlock(uint32_t size, bool zeroed)
{
    uint8_t* block = nullptr;
    // A spare that is too small stays where it is and may serve a later, smaller request.
    if (m_Spare == nullptr || m_SpareSize < size)
    {
        // AllocateMemory clears the block itself, so a second pass is not needed.
        if (zeroed)
            return AllocateMemory(size);
        block = static_cast<uint8_t*>(
            ORVANE_MALLOC_ALIGNED(kMemVertexData, size_t(size) + kVertexDataPadding, kVertexDataAlignment));
    }
    else
    {
        block = m_Spare;
        m_Spare = nullptr;
        // The spare's larger capacity is forgotten: if a 4800-byte spare serves 2400 bytes, it is
        // later set aside as 2400. That understates the block but does not overrun it.
        m_SpareSize = 0;
    }
    if (zeroed)
        std::memset(block, 0, size_t(size) + kVertexDataPadding);
    else
        std::memset(block + size, 0, kVertexDataPadding);
    return block;
}

// Takes over the other's channels and formats with zero vertices, and keeps this object's block
// for reuse. The other is read after this object's fields are reset, so it must be a different
// object.
void VertexData::ResetToEmptyCopyOf(const VertexDataInfo& other)
{
    if (m_Data != nullptr)
    {
        // There is one spare slot, so the block already in it is freed before the current one
        // replaces it.
        FreeMemory(m_Spare);
        m_Spare = m_Data;
        m_SpareSize = m_DataSize;
        m_Data = nullptr;
    }
    // Resets the base part alone, which leaves m_Spare in place. m_Data has to be moved out first
    // or its block would be lost.
    static_cast<VertexDataInfo&>(*this) = VertexDataInfo();
    m_LastReadRefused = false;
    // As VertexData(other, mask) lays the copy out, then Resize to 0 vertices.
    UpdateStreams(other.GetVertexCount(), other.GetChannelMask(), 0, other.GetStreamsLayout(),
                  other.GetChannelsLayout());
    UpdateStreams(0, 0, 0, GetStreamsLayout(), GetChannelsLayout());
}

// For callers that write every vertex themselves: starting without a block, it skips clearing the
// vertices. With a block present it falls back to Resize, which keeps the existing values.
void VertexData::ResizeForOverwrite(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                                    const VertexStreamsLayout& streams, const VertexChannelsLayout& channels)
{
    if (m_Data != nullptr || vertexCount == 0)
    {
        Resize(vertexCount, addChannels, removeChannels, streams, channels);
        return;
    }
    UpdateStreams(vertexCount, addChannels, removeChannels, streams, channels);
    // m_DataSize is the new size here, set by the UpdateStreams call just before.
    m_Data = TakeBlock(m_DataSize, false);
}

void VertexData::Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                        const VertexStreamsLayout& streams, const VertexChannelsLayout& channels)
{
    // A shallow snapshot with the old layout and data pointer. UpdateStreams overwrites the
    // members, and the old offsets are still needed to find the channels in the old block.
    VertexDataInfo old = *this;
    UpdateStreams(vertexCount, addChannels, removeChannels, streams, channels);
    if (vertexCount == 0)
    {
        // The block goes; it is kept aside for the next allocation of this data.
        if (m_Data != nullptr)
        {
            FreeMemory(m_Spare);
            m_Spare = m_Data;
            // The size comes from the snapshot because m_DataSize is already 0 for zero vertices.
            m_SpareSize = old.GetDataSize();
            m_Data = nullptr;
        }
        return;
    }
    uint8_t* oldData = old.GetDataPtr();
    // Stream offsets are part of the comparison. A second stream moves when the first one grows
    // past its alignment, and then the data cannot stay in place.
    const bool sameLayout = std::memcmp(old.GetChannels(), m_Channels, sizeof(m_Channels)) == 0 &&
                            std::memcmp(old.GetStreams(), m_Streams, sizeof(m_Streams)) == 0;
    if (oldData != nullptr && sameLayout)
    {
        // Single-stream data with unchanged formats: the block only grows or shrinks at its end.
        m_Data = static_cast<uint8_t*>(ORVANE_REALLOC_ALIGNED(
            kMemVertexData, oldData, size_t(m_DataSize) + kVertexDataPadding, kVertexDataAlignment));
        // Growing from 10 to 15 vertices of 24 bytes keeps 240 bytes and clears the 120 new ones
        // plus the padding. When shrinking, keep equals the new size and just the padding is
        // cleared.
        const uint32_t keep = std::min(old.GetDataSize(), m_DataSize);
        std::memset(m_Data + keep, 0, size_t(m_DataSize) + kVertexDataPadding - keep);
        return;
    }
    m_Data = TakeBlock(m_DataSize);
    if (oldData == nullptr)
        return;
    // Only vertices and channels present both before and after are carried over. The old block is
    // freed after this, since the copy still reads from it.
    CopyChannels(std::min(old.GetVertexCount(), vertexCount), m_CurrentChannels & old.GetChannelMask(),
                 old.GetStreams(), old.GetChannels(), oldData, m_Streams, m_Channels, m_Data);
    FreeMemory(oldData);
}

// Exchanges the base parts, so layouts and blocks change owner without copying vertices. The
// references are needed for this: each object's spare block stays where it is.
void VertexData::Swap(VertexData& other)
{
    VertexDataInfo& a = *this;
    VertexDataInfo& b = other;
    std::swap(a, b);
}

// Reverses the bytes of each component in place, so a second call restores the data. It follows
// the current layout, which must therefore be in native order already.
void VertexData::SwapEndianess()
{
    if (m_Data == nullptr)
        return;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = m_Streams[s];
        if (stream.channelMask == 0)
            continue;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((stream.channelMask & (1u << c)) == 0)
                continue;
            const ChannelInfo& info = m_Channels[c];
            const uint32_t size = GetChannelFormatSize(info.format);
            if (info.format != kChannelFormatFloat && info.format != kChannelFormatFloat16)
                continue;
            uint8_t* p = m_Data + stream.offset + info.offset;
            for (uint32_t v = 0; v < m_VertexCount; ++v, p += stream.stride)
                for (uint32_t k = 0; k < info.dimension; ++k)
                    std::reverse(p + k * size, p + (k + 1) * size);
        }
    }
}

// Turns stored records into a layout of its own making and sets it, but does not touch m_Data. On
// a false return the members are as they were, because SetLayout runs last.
bool VertexData::ApplyStoredLayout(uint32_t storedMask, uint32_t storedCount, const ChannelInfo* records,
                                   size_t recordCount)
{
    ChannelInfo table[kShaderChannelCount];
    std::memcpy(table, m_Channels, sizeof(table));
    uint32_t mask = storedMask;
    if (recordCount == 0)
    {
        // Older data: tangent was bit 5.
        mask = ((storedMask << 2) & 0x80) | (storedMask & 0x1F);
        // An empty table leaves anyChannel false, so the mask and the default formats and streams
        // decide. The mask moves bit 5 to bit 7: 0x23 becomes 0x83.
        for (ChannelInfo& c : table)
            c = ChannelInfo();
    }
    else if (recordCount == 6)
    {
        // In the six-record form the first five channels keep their index and the last record is
        // the tangent, which moves to index 7. Indices 5 and 6 did not exist and stay empty.
        for (int c = 0; c < 5; ++c)
            table[c] = records[c];
        table[5] = table[6] = ChannelInfo();
        table[7] = records[5];
        // A colour is four single bytes, so its dimension becomes 4 whatever the record says.
        if (table[kShaderChannelColor].format == kChannelFormatColor)
            table[kShaderChannelColor].dimension = 4;
    }
    else if (recordCount == kShaderChannelCount)
    {
        std::memcpy(table, records, sizeof(table));
    }
    else
    {
        ErrorString("Unknown shader channel count");
        mask = 0;
    }
    bool anyChannel = false;
    for (const ChannelInfo& c : table)
    {
        anyChannel = anyChannel || c.IsValid();
        // Checked before use: the stream indexes channelMasks below and the format selects a
        // component size.
        if (c.IsValid() && (c.stream >= kMaxVertexStreams || c.format >= kChannelFormatCount || c.dimension > 4))
        {
            ErrorString("Vertex data refused: a channel names a stream, format or dimension out of range");
            return false;
        }
    }
    VertexStreamsLayout streams = {{0, 0, 0, 0}};
    VertexChannelsLayout formats = VertexLayouts::kVertexChannelsDefault;
    uint32_t channels = mask;
    // Once any record is valid, the records alone decide which channels exist and the stored mask
    // is ignored.
    if (anyChannel)
    {
        // Stored offsets are never trusted: the layout rule places every channel again.
        channels = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!table[c].IsValid())
                continue;
            streams.channelMasks[table[c].stream] |= 1u << c;
            formats.channels[c] = {table[c].format, table[c].dimension};
            channels |= 1u << c;
        }
    }
    else
    {
        streams = VertexLayouts::kVertexStreamsDefault;
    }
    LayoutPlan plan;
    // The old mask is 0 and all channels count as added, so each format comes from the formats
    // gathered above.
    PlanLayout(plan, table, 0, storedCount, channels, 0, streams, formats);
    if (plan.strideOverflow)
    {
        ErrorString("Vertex data refused: a stream holds more than 255 bytes per vertex");
        return false;
    }
    // 100,000,000 vertices of 76 bytes need 7,600,000,000 bytes, more than 32 bits hold, and are
    // refused before anything is allocated.
    if (plan.dataSize > 0xFFFFFFFFu)
    {
        ErrorString("Vertex data refused: the vertex count and stride overflow");
        return false;
    }
    SetLayout(plan.channels, plan.streams, plan.currentChannels, plan.vertexSize, storedCount,
              static_cast<uint32_t>(plan.dataSize));
    return true;
}

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    // Read into locals, so the members keep their values until ApplyStoredLayout has accepted the
    // new ones.
    uint32_t mask = m_CurrentChannels;
    uint32_t count = m_VertexCount;
    transfer.Transfer(mask, "m_CurrentChannels", kHideInEditorMask);
    transfer.Transfer(count, "m_VertexCount", kHideInEditorMask);
    std::vector<ChannelInfo> records;
    // Writing stores a record for every channel, absent ones included, so reading it back takes
    // the full-table branch.
    if (!transfer.IsReading())
        records.assign(m_Channels, m_Channels + kShaderChannelCount);
    transfer.Transfer(records, "m_Channels", kHideInEditorMask);
    if (!transfer.IsReading())
    {
        // Without a block the size is written as 0, whatever m_DataSize says, because there are no
        // bytes to follow.
        unsigned int size = m_Data != nullptr ? m_DataSize : 0;
        transfer.TransferTypeless(&size, "m_DataSize", kHideInEditorMask);
        transfer.TransferTypelessData(size, m_Data);
        return;
    }
    const bool layoutOk = ApplyStoredLayout(mask, count, records.data(), records.size());
    unsigned int size = 0;
    // The size precedes the bytes and has to be consumed even after a refusal, so that the rest of
    // the stream stays in step.
    transfer.TransferTypeless(&size, "m_DataSize", kHideInEditorMask);
    // Frees the previous block now that the old contents are being replaced; m_DataSize still
    // holds the size the new layout calls for.
    Deallocate();
    m_LastReadRefused = !layoutOk || size != m_DataSize;
    if (layoutOk && size != m_DataSize)
        ErrorString("Vertex data refused: the stored byte count does not match its layout");
    if (!layoutOk || size != m_DataSize)
    {
        // Refused data reads as empty; its bytes are skipped.
        transfer.TransferTypelessData(size, nullptr);
        const ChannelInfo noChannels[kShaderChannelCount] = {};
        const StreamInfo noStreams[kMaxVertexStreams] = {};
        // Leaves no channels, vertices or size, in line with the null m_Data left by Deallocate.
        SetLayout(noChannels, noStreams, 0, 0, 0, 0);
        return;
    }
    // Empty data keeps a null block. Otherwise size equals m_DataSize at this point, so the read
    // fills the vertex area exactly.
    if (size > 0)
        m_Data = AllocateMemory(size);
    transfer.TransferTypelessData(size, m_Data);
}
INSTANTIATE_TEMPLATE_TRANSFER(VertexData)

void GetVertexBufferData(const VertexData& vertices, VertexBufferData& out)
{
    // The layout tables are copied, so later changes to the vertices do not alter them.
    std::memcpy(out.channels, vertices.GetChannels(), sizeof(out.channels));
    std::memcpy(out.streams, vertices.GetStreams(), sizeof(out.streams));
    // A borrowed pointer: the vertices still own the block, and resizing or deallocating them can
    // leave it dangling.
    out.buffer = vertices.GetDataPtr();
    out.bufferSize = vertices.GetDataSize();
    out.vertexCount = vertices.GetVertexCount();
}
