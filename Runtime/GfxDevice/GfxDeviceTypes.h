#pragma once
// Small value types shared by the device, the shader runtime and the texture classes.
#include <cstdint>

// What kind of texture a slot holds or accepts; the numbers are stored in shaders and assets.
enum TextureDimension : int
{
    kTexDimNone = 0,
    kTexDimDeprecated1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5,
    kTexDimCount = 6,
};

// The device's handle of a texture; 0 is none.
struct TextureID
{
    uint32_t m_ID = 0;
    TextureID() = default;
    explicit TextureID(uint32_t id) : m_ID(id) {}
    bool operator<(const TextureID& o) const { return m_ID < o.m_ID; }
    bool operator==(const TextureID& o) const { return m_ID == o.m_ID; }
};

// Pixel formats of texture data; the numbers are stored in assets.
enum TextureFormat : int
{
    kTexFormatAlpha8 = 1,
};

// The device's handle of a compute buffer; 0 is none.
struct ComputeBufferID
{
    uint32_t m_ID = 0;
    ComputeBufferID() = default;
    explicit ComputeBufferID(uint32_t id) : m_ID(id) {}
    bool operator==(const ComputeBufferID& o) const { return m_ID == o.m_ID; }
};
static_assert(sizeof(ComputeBufferID) == 4, "stored in property sheets as 4 bytes");
