/*
 * Draws geometry given vertex by vertex, gathering it in a buffer of fixed size. Begin opens the
 * buffer, the attribute setters change m_Current, AfterLastVertices draws a full buffer and opens
 * the next, and End draws what is left. m_WritePtr is the shared state: non-null means a buffer is
 * open, and FlushBuffer closes it. Vertices go either into a chunk of the device's dynamic VBO or
 * into a vertex buffer owned here, as the graphics caps choose at construction.
 */
#include "Runtime/GfxDevice/DrawImmediate.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <cstring>

namespace
{
// Zero for everything but colour, so a vertex given no colour is opaque white.
void ResetImmediateVertex(ImmediateVertex& v)
{
    std::memset(&v, 0, sizeof(v));
    for (float& c : v.color)
        c = 1.0f;
}

// Must match the layout of ImmediateVertex, in floats of 4 bytes: colour starts at 24 and has four
// of them, so the first uv starts at 24 + 16 = 40, and the last ends at 76 + 12 = 88.
VertexChannelsInfo ImmediateChannels()
{
    VertexChannelsInfo info;
    const struct
    {
        ShaderChannel channel;
        uint8_t offset;
        uint8_t dimension;
    } layout[] = {
        {kShaderChannelVertex, 0, 3},     {kShaderChannelNormal, 12, 3},    {kShaderChannelColor, 24, 4},
        {kShaderChannelTexCoord0, 40, 3}, {kShaderChannelTexCoord1, 52, 3}, {kShaderChannelTexCoord2, 64, 3},
        {kShaderChannelTexCoord3, 76, 3},
    };
    for (const auto& c : layout)
        info.channels[c.channel] = ChannelInfo{0, c.offset, kChannelFormatFloat, c.dimension};
    return info;
}
} // namespace

DrawImmediate::DrawImmediate(GfxDevice& device)
    : m_Device(device), m_UseDynamicVBO(GetGraphicsCaps().immediateUsesDynamicVBO)
{
    ResetImmediateVertex(m_Current);
    ResetImmediateVertex(m_StripCarry);
    Create();
}

// The device must still be alive here; the buffers exist only if drawing needed them.
DrawImmediate::~DrawImmediate()
{
    if (m_VertexBuffer)
        m_Device.DeleteBuffer(m_VertexBuffer);
    if (m_QuadIndexBuffer)
        m_Device.DeleteBuffer(m_QuadIndexBuffer);
}

void DrawImmediate::Create()
{
    if (GetGraphicsCaps().usesGenericVertexAttributes)
    {
        m_DefaultChannels.Bind(kShaderChannelVertex, 12);
        m_DefaultChannels.Bind(kShaderChannelNormal, 13);
        m_DefaultChannels.Bind(kShaderChannelColor, 14);
        for (int unit = 0; unit < 4; ++unit)
            m_DefaultChannels.Bind(kShaderChannelTexCoord0 + unit, 15 + unit);
    }
    else
    {
        m_DefaultChannels.Bind(kShaderChannelVertex, 0);
        m_DefaultChannels.Bind(kShaderChannelNormal, 2);
        m_DefaultChannels.Bind(kShaderChannelColor, 1);
        for (int unit = 0; unit < 4; ++unit)
            m_DefaultChannels.Bind(kShaderChannelTexCoord0 + unit, 4 + unit);
    }
    // Its own format, so the declarations it caches belong to this device.
    m_VertexFormat = std::make_unique<MeshVertexFormat>(0, ImmediateChannels());
}

// Remembers one declaration per channel mask, so the device is asked once for each mask.
VertexDeclaration* DrawImmediate::DeclarationFor(uint32_t channelMask)
{
    for (const auto& known : m_Declarations)
        if (known.first == channelMask)
            return known.second;
    int streams = 0;
    const VertexChannelsInfo channels = m_VertexFormat->BuildDeclarationChannels(channelMask, nullptr, streams);
    VertexDeclaration* declaration = m_Device.GetVertexDeclaration(channels);
    m_Declarations.emplace_back(channelMask, declaration);
    return declaration;
}

void DrawImmediate::ResetCurrent()
{
    ResetImmediateVertex(m_Current);
}

void DrawImmediate::Begin(GfxPrimitiveType mode, const ChannelAssigns* channels)
{
    // While a buffer is open, another Begin is ignored together with its mode and channels.
    if (m_WritePtr)
        return;
    if (!m_UseDynamicVBO && !m_VertexBuffer)
    {
        m_VertexBuffer = m_Device.CreateVertexBuffer();
        m_Device.UpdateBuffer(m_VertexBuffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, kBufferBytes, nullptr, 0);
    }
    m_Channels = channels ? *channels : m_DefaultChannels;
    m_Mode = mode;
    BeginBuffer();
    // Attributes set before Begin are lost here; each shape starts from white and zeros.
    ResetCurrent();
}

// False leaves m_WritePtr null, and End and FlushBuffer then do nothing.
bool DrawImmediate::BeginBuffer()
{
    m_Count = 0;
    if (m_UseDynamicVBO)
    {
        m_Chunk = DynamicVBOChunkHandle();
        m_WritePtr = nullptr;
        if (m_Device.GetDynamicVBO().GetChunk(sizeof(ImmediateVertex), kMaxVertices, 0, m_Mode, m_Chunk))
            m_WritePtr = static_cast<uint8_t*>(m_Chunk.vbPtr);
    }
    else
    {
        m_WritePtr = static_cast<uint8_t*>(m_Device.BeginBufferWrite(m_VertexBuffer, 0, 0));
    }
    return m_WritePtr != nullptr;
}

void DrawImmediate::AfterLastVertices()
{
    // With 767 of 768 vertices in, m_Current is the second to last, which the next buffer needs
    // besides the last. The count must be seen at 767, so strips have to arrive one vertex at a
    // time.
    if (m_Count == kMaxVertices - 1 && m_Mode == kPrimitiveTriangleStrip)
        m_StripCarry = m_Current;
    if (m_Count < kMaxVertices)
        return;
    // Lists split between whole primitives (768 is a multiple of 2, 3 and 4); a strip goes on
    // from its last two vertices.
    FlushBuffer();
    if (!BeginBuffer() || m_Mode != kPrimitiveTriangleStrip)
        return;
    // 768 is even, so the first triangle after the split keeps its place in the strip's
    // alternating winding.
    std::memcpy(m_WritePtr, &m_StripCarry, sizeof(ImmediateVertex));
    std::memcpy(m_WritePtr + sizeof(ImmediateVertex), &m_Current, sizeof(ImmediateVertex));
    m_WritePtr += 2 * sizeof(ImmediateVertex);
    m_Count = 2;
}

void DrawImmediate::Normal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void DrawImmediate::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void DrawImmediate::TexCoord(int unit, float s, float t, float r)
{
    if (unit < 0 || unit > 3)
        return;
    m_Current.texCoords[unit][0] = s;
    m_Current.texCoords[unit][1] = t;
    m_Current.texCoords[unit][2] = r;
}

void DrawImmediate::TexCoordAll(float s, float t, float r)
{
    for (float* unit : m_Current.texCoords)
    {
        unit[0] = s;
        unit[1] = t;
        unit[2] = r;
    }
}

void DrawImmediate::End()
{
    if (m_WritePtr)
        FlushBuffer();
}

// Resets only the pending attributes; an open buffer and its vertices stay.
void DrawImmediate::Invalidate()
{
    ResetCurrent();
}

void DrawImmediate::FlushBuffer()
{
    if (!m_WritePtr)
        return;
    const uint32_t n = static_cast<uint32_t>(m_Count);
    const uint32_t primitives = GetPrimitiveCount(m_Mode, n);
    VertexDeclaration* declaration = DeclarationFor(m_Channels.sourceMask);
    if (m_UseDynamicVBO)
    {
        DynamicVBO& vbo = m_Device.GetDynamicVBO();
        // The chunk is released with the count really written, even when there is no whole
        // primitive to draw.
        vbo.ReleaseChunk(m_Chunk, n, 0);
        if (primitives > 0)
            vbo.DrawChunk(m_Chunk, m_Channels, m_VertexFormat->GetChannelMask(), declaration, nullptr, 0);
        m_Chunk = DynamicVBOChunkHandle();
    }
    else
    {
        m_Device.EndBufferWrite(m_VertexBuffer, size_t(n) * sizeof(ImmediateVertex));
        if (primitives > 0)
        {
            DrawBuffersRange range;
            range.topology = m_Mode;
            range.vertexCount = n;
            GfxBuffer* indices = nullptr;
            if (m_Mode == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad)
            {
                if (!m_QuadIndexBuffer)
                {
                    uint16_t quadIndices[kQuadIndexCount];
                    // Two triangles per quad, both ending in its first vertex: quad 1 has b = 4
                    // and gives 5, 6, 4 and 6, 7, 4. A full buffer holds 768 / 4 = 192 quads and
                    // so needs 1152 indices.
                    for (int q = 0; q < kQuadIndexCount / 6; ++q)
                    {
                        const uint16_t b = static_cast<uint16_t>(4 * q);
                        const uint16_t six[6] = {uint16_t(b + 1), uint16_t(b + 2), b,
                                                 uint16_t(b + 2), uint16_t(b + 3), b};
                        std::memcpy(quadIndices + 6 * q, six, sizeof(six));
                    }
                    m_QuadIndexBuffer = m_Device.CreateIndexBuffer();
                    m_Device.UpdateBuffer(m_QuadIndexBuffer, kGfxBufferModeImmutable, kGfxBufferLabelDefault,
                                          sizeof(quadIndices), quadIndices, 0);
                }
                indices = m_QuadIndexBuffer;
                range.topology = kPrimitiveTriangles;
                // Whole quads only: 10 vertices give 10 / 4 * 6 = 12 indices, and the last two
                // vertices are not drawn.
                range.indexCount = n / 4 * 6;
            }
            VertexStreamSource stream;
            stream.buffer = m_VertexBuffer;
            stream.stride = sizeof(ImmediateVertex);
            m_Device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, m_Channels);
        }
    }
    // Null lets the next Begin open a buffer and keeps End from drawing this one again.
    m_WritePtr = nullptr;
    m_Count = 0;
}
