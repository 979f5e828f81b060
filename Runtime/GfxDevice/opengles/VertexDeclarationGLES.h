#pragma once
// The GLES device's vertex declaration: per shader channel, where the channel sits in which
// stream. Formats are kept as the mesh numbers them; VertexFormatGLES gives the call layer's
// order (float, half, colour, byte, uint32).
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <cstdint>

class VertexDeclarationGLES : public VertexDeclaration
{
public:
    struct Channel
    {
        uint8_t stream = 0;
        uint8_t offset = 0;
        uint8_t format = kChannelFormatFloat; // VertexChannelFormat
        uint8_t dimension = 0;                // 0: the channel is absent
    };

    explicit VertexDeclarationGLES(const VertexChannelsInfo& info);
    Channel channels[kShaderChannelCount];
};
static_assert(sizeof(VertexDeclarationGLES::Channel) == 4, "one 4-byte record per channel");

// The device's declarations, shared between equal channel layouts.
class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        return new VertexDeclarationGLES(channels);
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }
};

enum VertexFormatGLES : int
{
    kVertexFormatGLESFloat = 0,
    kVertexFormatGLESHalf = 1,
    kVertexFormatGLESColor = 2,
    kVertexFormatGLESByte = 3,
    kVertexFormatGLESUInt32 = 4,
};

// The one place the mesh's channel formats meet the call layer's vertex formats.
VertexFormatGLES GetVertexFormatGLES(uint8_t channelFormat);
