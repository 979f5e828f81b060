#include "Runtime/Camera/GUITexture.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ScreenVertex.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>

ORVANE_IMPLEMENT_OBJECT(GUITexture, false)

void RegisterClass_GUITexture()
{
    RegisterInitializeClassCallback(GUITexture::kClassID, &GUITexture::RegisterClass, &GUITexture::InitializeClass,
                                    nullptr, &GUITexture::CleanupClass);
}

namespace
{
PPtr<Shader> gGUI2DShader;
PPtr<Orvane::Material> gGUI2DMaterial;
constexpr int kGUIMaterialHideFlags = 61;

const uint16_t kQuadIndices[6] = {0, 2, 1, 1, 2, 3};

// Two triangles per cell of the 4 x 4 grid, cells row by row.
struct NineSliceIndices
{
    uint16_t values[54];
    constexpr NineSliceIndices() : values()
    {
        int n = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                const uint16_t a = static_cast<uint16_t>(4 * r + c);
                const uint16_t list[6] = {a,
                                          static_cast<uint16_t>(a + 4),
                                          static_cast<uint16_t>(a + 1),
                                          static_cast<uint16_t>(a + 1),
                                          static_cast<uint16_t>(a + 4),
                                          static_cast<uint16_t>(a + 5)};
                for (uint16_t i : list)
                    values[n++] = i;
            }
    }
};
constexpr NineSliceIndices kNineSliceIndices;

const Prismel::KeptPropertyName kMainTexName("_MainTex");

float RoundPixel(float v)
{
    return std::floor(v + 0.5f);
}

bool IsPowerOfTwoOrZero(int v)
{
    return (v & (v - 1)) == 0;
}

int TextureLimitOf(const Texture& texture)
{
    return texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
}

// The scale that leaves out the padding of a non-power-of-two texture stored padded.
void SetMainTexScale(ShaderPropertySheet& sheet, Texture& texture, int width, int height)
{
    const Prismel::FastPropertyName name = kMainTexName.Get();
    sheet.SetTexture(name, &texture);
    if (sheet.FindPropertyOffset(name, ShaderPropertySheet::kTexture) < 0)
        return;
    if ((IsPowerOfTwoOrZero(width) && IsPowerOfTwoOrZero(height)) || texture.GetDimension() != kTexDim2D ||
        texture.IsNPOTAllowed() || texture.GetUsageMode() == 6)
    {
        sheet.SetTextureScaleAndOffset(name, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        return;
    }
    const int shift = TextureLimitOf(texture);
    const int gw = texture.GetGLWidth() >> shift, gh = texture.GetGLHeight() >> shift;
    const int dw = texture.GetDataWidth() >> shift, dh = texture.GetDataHeight() >> shift;
    const Vector2f scale(gw >= 1 ? static_cast<float>(dw) / static_cast<float>(gw) : 1.0f,
                         gh >= 1 ? static_cast<float>(dh) / static_cast<float>(gh) : 1.0f);
    sheet.SetTextureUnscaled(name, &texture, scale, Vector2f(0.0f, 0.0f));
}

struct GridLine
{
    float position;
    float texcoord;
};

// Vertex 4 * row + column of the grid, row 0 first in rows[].
void WriteGrid(ScreenVertex* out, const GridLine (&columns)[4], const GridLine (&rows)[4], ColorRGBA32 color)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * r + c] = ScreenVertex{Vector3f(columns[c].position, rows[r].position, 0.0f), color,
                                          columns[c].texcoord, rows[r].texcoord};
}

// Fills a chunk of the device's dynamic buffer; false (nothing written) when none can be had.
bool FillChunk(DynamicVBOChunkHandle& chunk, const ScreenVertex* vertices, uint32_t vertexCount,
               const uint16_t* indices, uint32_t indexCount)
{
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    if (!vbo.GetChunk(sizeof(ScreenVertex), vertexCount, indexCount, kPrimitiveTriangles, chunk))
        return false;
    std::memcpy(chunk.vbPtr, vertices, sizeof(ScreenVertex) * vertexCount);
    std::memcpy(chunk.ibPtr, indices, sizeof(uint16_t) * indexCount);
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    return true;
}
} // namespace

// ---- Shared shader ----

void InitializeGUIShaders()
{
    if (static_cast<Orvane::Material*>(gGUI2DMaterial) != nullptr)
        return;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-GUITexture") : nullptr;
    if (shader == nullptr)
        shader = dynamic_object_cast<Shader>(
            GetBuiltinResourceManager().GetResource(Shader::kClassID, "Internal-GUITexture.shader"));
    if (shader == nullptr)
        return;
    gGUI2DMaterial = Orvane::Material::CreateMaterial(*shader, kGUIMaterialHideFlags, false);
    gGUI2DShader = shader;
}

Shader* GetGUI2DShader()
{
    return gGUI2DShader;
}

Orvane::Material* GetGUI2DMaterial()
{
    return gGUI2DMaterial;
}

void HandleGUITextureProps(ShaderPropertySheet& sheet, Texture* texture)
{
    if (texture != nullptr)
        SetMainTexScale(sheet, *texture, texture->GetDataWidth(), texture->GetDataHeight());
}

void GUITexture::CleanupClass()
{
    gGUI2DShader = nullptr;
    gGUI2DMaterial = nullptr;
}

// ---- The element ----

GUITexture::GUITexture(MemLabelIdentifier label, ObjectCreationMode mode)
    : GUIElement(label, mode), m_TextureLimit(Texture::GetMasterTextureLimit())
{
    GUITexture::Reset();
}

GUITexture::~GUITexture()
{
    if (m_Sheet != nullptr)
        m_Sheet->Release(GetMemoryLabel());
}

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf();
}

void GUITexture::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored non-finite inset would place the box nowhere; it falls back to none.
    float* inset[4] = {&m_PixelInset.x, &m_PixelInset.y, &m_PixelInset.width, &m_PixelInset.height};
    for (float* v : inset)
        if (!std::isfinite(*v))
            *v = 0.0f;
}

void GUITexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    BuildSheet();
}

void GUITexture::CacheTextureSize(Texture* texture)
{
    m_TextureWidth = texture != nullptr ? texture->GetDataWidth() : 0;
    m_TextureHeight = texture != nullptr ? texture->GetDataHeight() : 0;
    m_TextureLimit = texture != nullptr ? TextureLimitOf(*texture) : Texture::GetMasterTextureLimit();
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = texture;
    if (texture != nullptr)
        CacheTextureSize(texture);
    else
        m_TextureLimit = Texture::GetMasterTextureLimit();
    BuildSheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture;
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    BuildSheet();
}

void GUITexture::BuildSheet()
{
    InitializeGUIShaders();
    Texture* texture = m_Texture;
    Shader* shader = gGUI2DShader;
    if (texture == nullptr || shader == nullptr)
        return;
    if (m_Sheet != nullptr)
        m_Sheet->Release(GetMemoryLabel());
    m_Sheet = shader->CreatePropertySheet(GetMemoryLabel());
    if (m_Sheet != nullptr)
        SetMainTexScale(*m_Sheet, *texture, m_TextureWidth, m_TextureHeight);
}

Rectf GUITexture::CalculateDrawBox(const Rectf& cameraRect)
{
    Vector3f p(0.0f, 0.0f, 0.0f), s(1.0f, 1.0f, 1.0f);
    Orvane::GameObject* go = GetGameObjectPtr();
    if (Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr)
    {
        p = transform->GetPosition();
        s = transform->GetWorldScaleLossy();
    }
    const float xMin = (p.x - s.x * 0.5f) * cameraRect.width + m_PixelInset.x;
    const float xMax = (p.x + s.x * 0.5f) * cameraRect.width + m_PixelInset.x + m_PixelInset.width;
    const float yMin = (p.y - s.y * 0.5f) * cameraRect.height + m_PixelInset.y;
    const float yMax = (p.y + s.y * 0.5f) * cameraRect.height + m_PixelInset.y + m_PixelInset.height;
    return Rectf(xMin, yMin, xMax - xMin, yMax - yMin);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return;
    if (texture->GetDataWidth() != m_TextureWidth || texture->GetDataHeight() != m_TextureHeight ||
        TextureLimitOf(*texture) != m_TextureLimit)
    {
        CacheTextureSize(texture);
        BuildSheet();
    }
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved(device);
    LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), device, true, false);
    DrawGUITexture(CalculateDrawBox(cameraRect));
}

void GUITexture::DrawGUITexture(const Rectf& box)
{
    InitializeGUIShaders();
    Texture* texture = m_Texture;
    Shader* shader = gGUI2DShader;
    if (texture == nullptr || shader == nullptr)
        return;
    const ColorRGBA32 color(m_Color);
    const float tw = static_cast<float>(texture->GetDataWidth());
    const float th = static_cast<float>(texture->GetDataHeight());
    const float x0 = RoundPixel(box.x), x3 = RoundPixel(box.x + box.width);
    const float y0 = RoundPixel(box.y), y3 = RoundPixel(box.y + box.height);
    // Borders are the same size in screen pixels and texels; nothing keeps them apart, so
    // borders wider than half the box fold the middle cells over.
    const float L = static_cast<float>(m_LeftBorder), R = static_cast<float>(m_RightBorder);
    const float T = static_cast<float>(m_TopBorder), B = static_cast<float>(m_BottomBorder);
    const GridLine columns[4] = {{x0, 0.0f}, {x0 + L, L / tw}, {x3 - R, 1.0f - R / tw}, {x3, 1.0f}};
    const GridLine rows[4] = {{y0, 0.0f}, {y0 + B, B / th}, {y3 - T, 1.0f - T / th}, {y3, 1.0f}};
    ScreenVertex vertices[16];
    WriteGrid(vertices, columns, rows, color);
    DynamicVBOChunkHandle chunk;
    if (!FillChunk(chunk, vertices, 16, kNineSliceIndices.values, 54))
        return;

    Prismel::IntShader* runtime = shader->GetPrismelShader();
    Prismel::SubShader* subShader = runtime != nullptr ? runtime->GetActiveSubShaderPtr() : nullptr;
    if (subShader == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    for (int i = 0; i < subShader->GetPassCount(); ++i)
    {
        device.AddSetPassStat();
        const ChannelAssigns* channels = subShader->GetPass(i)->ApplyPass(0, m_Sheet, context, shader, i);
        if (channels != nullptr)
            DrawScreenVertexChunk(chunk, *channels, nullptr);
    }
}

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture");
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

// ---- Free draws ----

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Orvane::Material* material)
{
    InitializeGUIShaders();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    const float x0 = RoundPixel(screenRect.x), x3 = RoundPixel(screenRect.x + screenRect.width);
    const float y0 = RoundPixel(screenRect.y), y3 = RoundPixel(screenRect.y + screenRect.height);
    const float uMin = sourceRect.x, uMax = sourceRect.x + sourceRect.width;
    const float vMin = sourceRect.y, vMax = sourceRect.y + sourceRect.height;
    DynamicVBOChunkHandle chunk;
    if (leftBorder == 0 && rightBorder == 0 && topBorder == 0 && bottomBorder == 0)
    {
        const ScreenVertex quad[4] = {{Vector3f(x0, y3, 0.0f), color, uMin, vMin},
                                      {Vector3f(x3, y3, 0.0f), color, uMax, vMin},
                                      {Vector3f(x0, y0, 0.0f), color, uMin, vMax},
                                      {Vector3f(x3, y0, 0.0f), color, uMax, vMax}};
        if (!FillChunk(chunk, quad, 4, kQuadIndices, 6))
            return;
    }
    else
    {
        const float tw = static_cast<float>(texture->GetDataWidth());
        const float th = static_cast<float>(texture->GetDataHeight());
        const float L = static_cast<float>(leftBorder), R = static_cast<float>(rightBorder);
        const float T = static_cast<float>(topBorder), B = static_cast<float>(bottomBorder);
        // y grows downward here: row 0 is the bottom of the screen, the greatest y.
        const GridLine columns[4] = {{x0, uMin}, {x0 + L, uMin + L / tw}, {x3 - R, uMax - R / tw}, {x3, uMax}};
        const GridLine rows[4] = {{y3, vMin}, {y3 - B, vMin + B / th}, {y0 + T, vMax - T / th}, {y0, vMax}};
        ScreenVertex vertices[16];
        WriteGrid(vertices, columns, rows, color);
        if (!FillChunk(chunk, vertices, 16, kNineSliceIndices.values, 54))
            return;
    }

    Orvane::Material* target = material != nullptr ? material : static_cast<Orvane::Material*>(gGUI2DMaterial);
    if (target == nullptr)
        return;
    if (!target->ArePropertiesBuilt())
        target->BuildProperties();
    target->UnshareMaterialData();
    SharedMaterialData& shared = target->GetSharedMaterialData();
    // Cached pass set-ups of the material hold the previous texture.
    shared.flags |= SharedMaterialData::kCachedPassesStale | SharedMaterialData::kHashesStale;
    HandleGUITextureProps(shared.properties, texture);
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    for (int i = 0; i < target->GetPassCount(); ++i)
    {
        const ChannelAssigns* channels = target->SetPassSlow(i, context, 0, false);
        if (channels == nullptr)
            continue;
        device.AddSetPassStat();
        DrawScreenVertexChunk(chunk, *channels, nullptr);
    }
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Orvane::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder, bottomBorder,
                   color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Orvane::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}
