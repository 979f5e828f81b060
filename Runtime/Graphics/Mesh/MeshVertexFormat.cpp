/*
 * Turns a mesh's channel layout, and optionally that of a second mesh, into the vertex declaration
 * a draw needs, and supplies default streams for channels neither has. The manager keeps one
 * format object per distinct layout, and each format caches its declarations by required channels
 * and second format. BuildDeclarationChannels assigns the stream numbers, while
 * AddDefaultStreamsToMeshBuffers appends the default buffers to a draw's stream list. Both sides
 * are held to kMaxVertexStreams and give up with an error beyond it.
 */
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Byte offsets of each channel in the 8-byte default vertex.
constexpr uint8_t kDefaultStreamOffsets[kShaderChannelCount] = {4, 0, 0, 4, 4, 4, 4, 4};

// Default values come in two buffers: kind 1 serves normals and tangents, kind 0 all other
// channels.
int DefaultStreamKind(int channel)
{
    return channel == kShaderChannelNormal || channel == kShaderChannelTangent ? 1 : 0;
}
} // namespace

MeshVertexFormat::MeshVertexFormat(uint32_t id, const VertexChannelsInfo& channels, bool useRealDevice)
    : m_ID(id), m_ChannelMask(0), m_Channels(channels), m_UseRealDevice(useRealDevice)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channels.channels[c].IsValid())
            m_ChannelMask |= 1u << c;
}

// Counts up to the highest stream in use, gaps included: channels in streams 0 and 2 give 3. A
// format without channels still gives 1.
int MeshVertexFormat::GetUsedStreamCount() const
{
    int highest = 0;
    for (const ChannelInfo& c : m_Channels.channels)
        if (c.IsValid())
            highest = std::max<int>(highest, c.stream);
    return highest + 1;
}

VertexChannelsInfo MeshVertexFormat::BuildDeclarationChannels(uint32_t required, const MeshVertexFormat* second,
                                                              int& streamCount) const
{
    VertexChannelsInfo source = m_Channels;
    const int used = GetUsedStreamCount();
    streamCount = used;
    if (second != nullptr)
    {
        // The second format's streams are numbered after the first's, and its channels win where
        // both have one. If the first uses streams 0 and 1, stream 0 of the second becomes stream
        // 2.
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            ChannelInfo info = second->m_Channels.channels[c];
            if (!info.IsValid())
                continue;
            info.stream = static_cast<uint8_t>(info.stream + used);
            source.channels[c] = info;
        }
        streamCount = used + second->GetUsedStreamCount();
    }
    const uint32_t mustBind = GetGraphicsCaps().defaultStreamChannels;
    VertexChannelsInfo out;
    int lastTexCoord = -1;
    int kindStream[2] = {-1, -1};
    // The shift ends the loop once no required channel is left at or above c.
    for (int c = 0; c < kShaderChannelCount && (required >> c) != 0; ++c)
    {
        if ((required & (1u << c)) == 0)
            continue;
        const ChannelInfo& info = source.channels[c];
        const bool texCoord = c >= kShaderChannelTexCoord0 && c <= kShaderChannelTexCoord3;
        if (info.IsValid())
        {
            out.channels[c] = info;
            // Only sets that are both required and present are remembered. With sets 0 and 1
            // present and all four required, sets 2 and 3 take the stream and offset of set 1.
            if (texCoord)
                lastTexCoord = c;
        }
        else if (texCoord && lastTexCoord >= 0)
        {
            // A shader reading an extra set reads the last set the mesh has.
            out.channels[c] = out.channels[lastTexCoord];
        }
        else if ((mustBind & (1u << c)) != 0)
        {
            const int kind = DefaultStreamKind(c);
            // A default stream gets its number when the first channel of its kind needs it; later
            // channels of that kind share it, so at most two are added.
            if (kindStream[kind] < 0)
                kindStream[kind] = streamCount++;
            out.channels[c] =
                ChannelInfo{static_cast<uint8_t>(kindStream[kind]), kDefaultStreamOffsets[c], kChannelFormatColor, 4};
        }
    }
    return out;
}

// Returns the declaration for the required channels, building it on the first request. Null means
// that the streams would exceed the limit; this result is not cached, so each further request logs
// the error again.
VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(uint32_t required, const MeshVertexFormat* second)
{
    GfxDevice& device = m_UseRealDevice ? GetRealGfxDevice() : GetGfxDevice();
    // Cached declarations belong to the device that made them. Another device, or a new generation
    // of the same one, empties the cache before anything is looked up.
    if (&device != m_DeclarationsDevice || GetGfxDeviceGeneration() != m_DeclarationsGeneration)
    {
        m_Declarations.clear();
        m_DeclarationsDevice = &device;
        m_DeclarationsGeneration = GetGfxDeviceGeneration();
    }
    // Channels the second format brings are bound from it, so they are kept too.
    const uint32_t reduced = required & (m_ChannelMask | (second != nullptr ? second->m_ChannelMask : 0u) |
                                         GetGraphicsCaps().defaultStreamChannels | kAllTexCoordChannelsMask);
    // The second format's ID fills the upper half and the channel mask the lower, with 0 for no
    // second format: ID 3 and mask 0xB give 0x30000000B.
    const uint64_t key = (uint64_t(second != nullptr ? second->m_ID : 0) << 32) | reduced;
    auto at =
        std::lower_bound(m_Declarations.begin(), m_Declarations.end(), key,
                         [](const std::pair<uint64_t, VertexDeclaration*>& e, uint64_t k) { return e.first < k; });
    if (at != m_Declarations.end() && at->first == key)
        return at->second;
    int streams = 0;
    const VertexChannelsInfo channels = BuildDeclarationChannels(reduced, second, streams);
    if (streams > kMaxVertexStreams)
    {
        ErrorString("A draw needs more than four vertex streams; it is skipped.");
        return nullptr;
    }
    VertexDeclaration* declaration = device.GetVertexDeclaration(channels);
    // Inserting where the search ended keeps the list sorted, which lower_bound depends on.
    m_Declarations.insert(at, {key, declaration});
    return declaration;
}

// Equal layouts give the same object, so formats can be compared by pointer. The map owns it, and
// being on the heap it keeps its address when the map grows.
MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(const VertexChannelsInfo& channels)
{
    auto found = m_Formats.find(channels);
    if (found != m_Formats.end())
        return found->second.get();
    auto format = std::make_unique<MeshVertexFormat>(++m_Counter, channels);
    MeshVertexFormat* result = format.get();
    m_Formats.emplace(channels, std::move(format));
    return result;
}

// Gives the format with the masked channels packed into a single stream in their default formats.
MeshVertexFormat* MeshVertexFormatManager::GetDefault(uint32_t channelMask)
{
    VertexChannelsInfo channels;
    BuildSingleStreamChannelInfo(channelMask, VertexLayouts::kVertexChannelsDefault, channels);
    return GetMeshVertexFormat(channels);
}

// The device makes the declaration: a draw hands it back to that device, which reads its own
// kind of declaration.
VertexDeclaration* MeshVertexFormatManager::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return GetGfxDevice().GetVertexDeclaration(channels);
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    static MeshVertexFormatManager s_Manager;
    return s_Manager;
}

// Appends a default stream for each kind that the missing channels call for, in the order they
// first come up. A missing normal and tangent share one stream; a missing normal and colour take
// two, provided the device asks for these channels to be bound.
bool AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount,
                                    uint32_t requiredChannels, uint32_t availableChannels)
{
    const uint32_t missing = requiredChannels & ~availableChannels & GetGraphicsCaps().defaultStreamChannels;
    int kinds[2] = {-1, -1};
    int order[2];
    int added = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((missing & (1u << c)) == 0)
            continue;
        const int kind = DefaultStreamKind(c);
        if (kinds[kind] >= 0)
            continue;
        kinds[kind] = added;
        order[added++] = kind;
    }
    // Tested before anything is appended, so on failure the buffers are unchanged: 3 streams plus
    // 2 makes 5 and is refused.
    if (buffers.vertexStreamCount + added > kMaxVertexStreams)
    {
        ErrorString("A draw needs more than four vertex streams; it is skipped.");
        return false;
    }
    for (int k = 0; k < added; ++k)
    {
        VertexStreamSource& source = buffers.vertexStreams[buffers.vertexStreamCount++];
        source.buffer = device.GetDefaultVertexBuffer(order[k], vertexCount);
        // The stride is the size of the default vertex that kDefaultStreamOffsets points into.
        source.stride = 8;
    }
    return true;
}

bool AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, const DrawBuffersRange& range,
                                    uint32_t requiredChannels, uint32_t availableChannels)
{
    // The default buffer has to reach the last vertex the draw can address, not just hold the
    // range's own count: base 100, first 20 and count 30 need 150 vertices.
    const uint32_t vertexCount = range.baseVertex + range.firstVertex + range.vertexCount;
    return AddDefaultStreamsToMeshBuffers(device, buffers, vertexCount, requiredChannels, availableChannels);
}
