#pragma once
// Vertex channels: which attributes a vertex holds and where each sits in its stream. The
// default layout gives every channel its usual format; a single-stream layout packs the
// channels of a mask in channel order.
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

enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatColor = 1, // four unsigned bytes
};

struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0; // 0: the channel is absent
    bool IsValid() const { return dimension != 0; }
};

struct VertexChannelsInfo
{
    ChannelInfo channels[kShaderChannelCount];
    bool operator<(const VertexChannelsInfo& o) const;
    bool operator==(const VertexChannelsInfo& o) const;
};

struct VertexChannelsLayout
{
    struct Channel
    {
        uint8_t format;
        uint8_t dimension;
    };
    Channel channels[kShaderChannelCount];
};

namespace VertexLayouts
{
extern const VertexChannelsLayout kVertexChannelsDefault;
}

// Bytes one element of a channel takes in the layout.
uint32_t GetChannelByteSize(const VertexChannelsLayout::Channel& channel);
// Packs the channels of the mask into stream 0 in channel order; returns the stride.
uint32_t BuildSingleStreamChannelInfo(uint32_t channelMask, const VertexChannelsLayout& layout,
                                      VertexChannelsInfo& out);
