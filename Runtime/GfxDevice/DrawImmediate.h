#pragma once
// DrawImmediate: the device's vertex-by-vertex drawing. Vertices of one primitive are written
// straight into a mapped vertex buffer (or a dynamic-VBO chunk) of 768 vertices; a full buffer
// is drawn and a fresh one opened, a triangle strip carrying its last two vertices over.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

class GfxDevice;
class MeshVertexFormat;

// One vertex as the buffer holds it: 88 bytes, the stride of every immediate draw.
struct ImmediateVertex
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertex) == 88, "the immediate vertex layout is fixed");

class DrawImmediate
{
public:
    enum
    {
        kMaxVertices = 768,
        kBufferBytes = kMaxVertices * sizeof(ImmediateVertex),
        kQuadIndexCount = 1152,
    };

    explicit DrawImmediate(GfxDevice& device);
    ~DrawImmediate();
    DrawImmediate(const DrawImmediate&) = delete;
    DrawImmediate& operator=(const DrawImmediate&) = delete;

    // Ignored while a primitive is open; null channels take the default bindings.
    void Begin(GfxPrimitiveType mode, const ChannelAssigns* channels);
    // One 88-byte copy into the open buffer; a full buffer is drawn and a fresh one opened.
    void Vertex(float x, float y, float z)
    {
        if (!m_WritePtr)
            return;
        m_Current.position[0] = x;
        m_Current.position[1] = y;
        m_Current.position[2] = z;
        std::memcpy(m_WritePtr, &m_Current, sizeof(ImmediateVertex));
        m_WritePtr += sizeof(ImmediateVertex);
        if (++m_Count >= kMaxVertices - 1)
            AfterLastVertices();
    }
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    // Units above 3 are ignored.
    void TexCoord(int unit, float s, float t, float r);
    void TexCoordAll(float s, float t, float r);
    void End();
    // Only the current attributes go back to their reset values.
    void Invalidate();

    bool IsOpen() const { return m_WritePtr != nullptr; }
    const ChannelAssigns& GetDefaultChannels() const { return m_DefaultChannels; }
    const MeshVertexFormat& GetVertexFormat() const { return *m_VertexFormat; }

private:
    void Create();
    bool BeginBuffer();
    // The buffer's last two vertices: a strip keeps the second-to-last, a full buffer flushes.
    void AfterLastVertices();
    void FlushBuffer();
    void ResetCurrent();
    // The owning device's declaration for the channels a pass reads, made once per set.
    VertexDeclaration* DeclarationFor(uint32_t channelMask);

    GfxDevice& m_Device;
    ChannelAssigns m_Channels;
    ChannelAssigns m_DefaultChannels;
    std::unique_ptr<MeshVertexFormat> m_VertexFormat;
    std::vector<std::pair<uint32_t, VertexDeclaration*>> m_Declarations;
    GfxBuffer* m_VertexBuffer = nullptr;
    GfxBuffer* m_QuadIndexBuffer = nullptr;
    uint8_t* m_WritePtr = nullptr;
    DynamicVBOChunkHandle m_Chunk;
    ImmediateVertex m_Current;
    ImmediateVertex m_StripCarry;
    GfxPrimitiveType m_Mode = kPrimitiveTriangles;
    int32_t m_Count = 0;
    bool m_UseDynamicVBO = false;
};
