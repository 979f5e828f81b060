/*
 * Feeds a draw's vertex attributes to GL. For each component in the target mask it finds the
 * source channel, picks a mesh stream or the default buffer, chooses a location and enables it
 * through gGL. The locations fed are gathered in a bit mask, from which a second pass disables the
 * rest.
 */
#include "Runtime/GfxDevice/opengles/VertexStateGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The GL buffer behind a device buffer; 0 when it has none (or is not this device's).
uint32_t GLNameOf(GfxBuffer* buffer)
{
    const DrawBufferBaseGLES* own = dynamic_cast<DrawBufferBaseGLES*>(buffer);
    const DataBufferGLES* data = own ? own->GetDataBuffer() : nullptr;
    return data ? data->GetBuffer() : 0;
}
} // namespace

void SetVertexStateGLES(const ChannelAssigns& channels, const VertexDeclarationGLES* declaration,
                        const VertexStreamSource* streams, uint32_t firstVertex, int streamCount, uint32_t defaultCount)
{
    // Returning here also skips the disabling pass, so the attribute state stays as it was.
    if (!declaration)
        return;
    const int maxAttributes = GetGraphicsCaps().gles.maxVertexAttributes;
    uint32_t used = 0;
    for (int component = 0; component < ChannelAssigns::kVertexCompCount; ++component)
    {
        if (!(channels.targetMask & (1u << component)))
            continue;
        const int shaderChannel = channels.GetSourceForTarget(component);
        if (shaderChannel < 0 || shaderChannel >= kShaderChannelCount)
            continue;
        const VertexDeclarationGLES::Channel& channel = declaration->channels[shaderChannel];
        // With streamCount 2, streams 0 and 1 index the array, 2 means default data and 3 is
        // skipped, so streams is not read at or past streamCount.
        if (channel.dimension == 0 || channel.stream > streamCount)
            continue;

        GfxBuffer* buffer = nullptr;
        uint32_t stride = 0;
        if (channel.stream == streamCount)
        {
            if (defaultCount == 0)
                continue;
            const int kind = shaderChannel == kShaderChannelNormal || shaderChannel == kShaderChannelTangent ? 1 : 0;
            GfxDevice* device = GetUncheckedRealGfxDevice();
            buffer = device ? device->GetDefaultVertexBuffer(kind, defaultCount) : nullptr;
            stride = 8;
        }
        else
        {
            buffer = streams[channel.stream].buffer;
            stride = streams[channel.stream].stride;
        }
        const uint32_t name = GLNameOf(buffer);
        if (name == 0)
            continue;

        const VertexFormatGLES format = GetVertexFormatGLES(channel.format);
        // Colour is passed as four components whatever the channel's dimension says.
        const int count = format == kVertexFormatGLESColor ? 4 : channel.dimension;
        gl::VertexArrayAttribKind kind = gl::kVertexArrayAttribFloat;
        int location = 0;
        // Components 4 to 11 map to locations 3 to 10, while 12 and up start again at 0 as
        // normalized attributes: 13 shares location 1 with component 1.
        if (component == 0)
            location = 0;
        else if (component == 1)
        {
            location = 1;
            kind = gl::kVertexArrayAttribNormalized;
        }
        else if (component == 2)
            location = 2;
        else if (component == 3)
        {
            printf_console("Warning: unspecified texcoord bound\n");
            continue;
        }
        else if (component <= 11)
            location = component - 1;
        else
        {
            location = component - 12;
            kind = gl::kVertexArrayAttribNormalized;
        }
        if (format == kVertexFormatGLESUInt32)
            kind = gl::kVertexArrayAttribInteger;

        // With a limit of 8, component 9 maps to location 8 and is dropped.
        if (location >= maxAttributes)
        {
            printf_console("Warning: Exceeds maximum vertex attributes.\n");
            continue;
        }
        // Byte offset of the first vertex in the buffer: offset 12, stride 24 and firstVertex 10
        // give 252. The cast comes before the multiplication so that the product has pointer
        // width.
        const uintptr_t offset = channel.offset + static_cast<uintptr_t>(stride) * firstVertex;
        gGL->EnableVertexArrayAttrib(static_cast<uint32_t>(location), name, kind, count, format,
                                     static_cast<int>(stride), reinterpret_cast<const void*>(offset));
        // Set only once the attribute is enabled; a component skipped above leaves its bit clear
        // for the pass below.
        used |= 1u << location;
    }
    // Location 0 always carries the position, so it stays enabled.
    for (int location = 1; location < maxAttributes && location < 32; ++location)
    {
        const uint32_t bit = 1u << location;
        // Without a valid cache the enabled mask can't be relied on, so every unused location is
        // disabled.
        if (!(used & bit) && (!gGL->cacheValid || (gGL->enabledAttributeMask & bit)))
            gGL->DisableVertexArrayAttrib(static_cast<uint32_t>(location));
    }
}
