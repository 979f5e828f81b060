#include "Runtime/Graphics/Mesh/VertexData.h"

#include <cstring>

namespace VertexLayouts
{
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
}

bool VertexChannelsInfo::operator<(const VertexChannelsInfo& o) const
{
    return std::memcmp(channels, o.channels, sizeof(channels)) < 0;
}

bool VertexChannelsInfo::operator==(const VertexChannelsInfo& o) const
{
    return std::memcmp(channels, o.channels, sizeof(channels)) == 0;
}

uint32_t GetChannelByteSize(const VertexChannelsLayout::Channel& channel)
{
    return channel.format == kChannelFormatColor ? channel.dimension : channel.dimension * 4u;
}

uint32_t BuildSingleStreamChannelInfo(uint32_t channelMask, const VertexChannelsLayout& layout, VertexChannelsInfo& out)
{
    out = VertexChannelsInfo();
    uint32_t offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        ChannelInfo& info = out.channels[c];
        info.stream = 0;
        info.offset = static_cast<uint8_t>(offset);
        info.format = layout.channels[c].format;
        info.dimension = layout.channels[c].dimension;
        offset += GetChannelByteSize(layout.channels[c]);
    }
    return offset;
}
