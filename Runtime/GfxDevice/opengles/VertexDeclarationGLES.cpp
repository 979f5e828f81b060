/*
 * Copies each channel's place and format from the mesh layout, and maps channel formats to the
 * call layer's numbering.
 */
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"

VertexDeclarationGLES::VertexDeclarationGLES(const VertexChannelsInfo& info)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& source = info.channels[c];
        channels[c] = Channel{source.stream, source.offset, source.format, source.dimension};
    }
}

VertexFormatGLES GetVertexFormatGLES(uint8_t channelFormat)
{
    switch (channelFormat)
    {
    case kChannelFormatColor:
        return kVertexFormatGLESColor;
    // Anything that is not colour is reported as float.
    case kChannelFormatFloat:
    default:
        return kVertexFormatGLESFloat;
    }
}
