#pragma once
// The records the device's buffer and draw operations take: buffers, vertex streams, draw
// ranges, vertex declarations and the channel assignments a pass hands to the draw.
#include <cstddef>
#include <cstdint>

enum GfxPrimitiveType : int
{
    kPrimitiveInvalid = -1,
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

enum GfxBufferTarget : int
{
    kGfxBufferTargetVertex = 0,
    kGfxBufferTargetIndex = 1,
};

enum GfxBufferMode : int
{
    kGfxBufferModeImmutable = 0,
    kGfxBufferModeDynamic = 1,
    kGfxBufferModeCircular = 2,
    kGfxBufferModeStreamOutput = 3, // written by the GPU (skinning output), then drawn
};

enum GfxBufferLabel : int
{
    kGfxBufferLabelDefault = 0,
};

// The base of device buffers; each device appends its own storage.
class GfxBuffer
{
public:
    explicit GfxBuffer(GfxBufferTarget target) : m_Target(target) {}
    virtual ~GfxBuffer() = default;
    GfxBufferTarget GetTarget() const { return m_Target; }
    GfxBufferMode GetMode() const { return m_Mode; }
    GfxBufferLabel GetLabel() const { return m_Label; }
    size_t GetBufferSize() const { return m_Size; }

protected:
    friend class GfxDevice;
    GfxBufferTarget m_Target;
    GfxBufferMode m_Mode = kGfxBufferModeImmutable;
    GfxBufferLabel m_Label = kGfxBufferLabelDefault;
    size_t m_Size = 0;
    // The device's list of live buffers of this kind (OnCreateBuffer, OnDeleteBuffer).
    GfxBuffer* m_PrevLive = nullptr;
    GfxBuffer* m_NextLive = nullptr;
    bool m_Live = false;
};

struct VertexStreamSource
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

// One draw call over the bound buffers; indices are offset by baseVertex.
// Primitives drawn by count indices of the topology (integer division; other values count 0).
inline uint32_t GetPrimitiveCount(GfxPrimitiveType topology, uint32_t n)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return n / 3;
    case kPrimitiveTriangleStrip:
        return n >= 2 ? n - 2 : 0;
    case kPrimitiveQuads:
        return (n / 4) * 2;
    case kPrimitiveLines:
        return n / 2;
    case kPrimitiveLineStrip:
        return n >= 1 ? n - 1 : 0;
    case kPrimitivePoints:
        return n;
    default:
        return 0;
    }
}

struct DrawBuffersRange
{
    GfxPrimitiveType topology = kPrimitiveInvalid;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
};

// The base of device vertex declarations; the device owns them.
class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() = default;
};

// Which shader channel feeds each vertex component; -1 marks an unassigned component. A
// program fills it when it binds its attributes; the vertex set-up walks the target mask.
struct ChannelAssigns
{
    enum
    {
        kVertexCompCount = 28,
        kShaderChannelCount = 8,
    };
    uint32_t targetMask = 0; // bit per vertex component
    uint32_t sourceMask = 0; // bit per shader channel
    int8_t channels[kVertexCompCount];

    ChannelAssigns()
    {
        for (int8_t& c : channels)
            c = -1;
    }
    // A channel or component outside the known ranges binds nothing.
    void Bind(int sourceChannel, int vertexComponent)
    {
        if (sourceChannel < 0 || sourceChannel >= kShaderChannelCount || vertexComponent < 0 ||
            vertexComponent >= kVertexCompCount)
            return;
        channels[vertexComponent] = static_cast<int8_t>(sourceChannel);
        targetMask |= 1u << vertexComponent;
        sourceMask |= 1u << sourceChannel;
    }
    int GetSourceForTarget(int vertexComponent) const
    {
        return vertexComponent >= 0 && vertexComponent < kVertexCompCount ? channels[vertexComponent] : -1;
    }
};
