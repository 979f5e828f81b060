#include "Runtime/TextRendering/GUIText.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/StoredTextSettings.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace TextRenderingPrivate
{
GUIText::GUIText(MemLabelIdentifier label, ObjectCreationMode mode) : GUIElement(label, mode) {}
GUIText::~GUIText() = default;

void GUIText::Reset()
{
    Super::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

Font* GUIText::GetFont() const
{
    Font* font = m_Font;
    return font != nullptr ? font : GetBuiltinDefaultFont();
}

void GUIText::SetMaterial(Orvane::Material* material)
{
    m_Material = material;
}

std::pair<Font*, Orvane::Material*> GUIText::GetFontAndMaterial()
{
    Font* font = m_Font;
    Orvane::Material* material = m_Material;
    if (font != nullptr && material == nullptr)
        material = font->GetMaterial();
    if (font != nullptr && material != nullptr)
        return {font, material};
    Font* fallback = GetBuiltinDefaultFont();
    if (fallback == nullptr)
    {
        LogString("Couldn't load default font!");
        return {nullptr, nullptr};
    }
    if (fallback->GetMaterial() == nullptr)
    {
        LogString("Couldn't load default font material!");
        return {nullptr, nullptr};
    }
    return {font != nullptr ? font : fallback, material != nullptr ? material : fallback->GetMaterial()};
}

TextMeshGenerator* GUIText::GetEntry(Font* font)
{
    return TextMeshGenerator::Get(UTF16String(m_Text.c_str()), font, static_cast<TextRendering::TextAnchor>(m_Anchor),
                                  static_cast<TextRendering::TextAlignment>(m_Alignment), 0.0f, m_TabSize,
                                  m_LineSpacing, m_RichText, m_PixelCorrect, m_Color, 1.0f, m_FontSize, m_FontStyle);
}

Vector2f GUIText::GetAnchorOffset(const TextMeshGenerator& entry) const
{
    const float w = entry.GetBounds().width, h = entry.GetBounds().height;
    return entry.GetTextOffset(Rectf(0.0f, 0.0f, -w, 2.0f * h));
}

Vector3f GUIText::GetPosition() const
{
    Orvane::GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    p.z = 0.0f;
    return p;
}

Vector2f GUIText::GetViewportScale(const Font& font) const
{
    Orvane::GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    return Vector2f(s.x * font.GetPixelScale() * 0.05f, s.y * font.GetPixelScale() * -0.05f);
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    if (m_Text.empty())
        return;
    const auto [font, material] = GetFontAndMaterial();
    if (font == nullptr || material == nullptr)
        return;
    TextMeshGenerator* entry = GetEntry(font);
    if (entry == nullptr || entry->GetMesh() == nullptr || entry->GetMesh()->GetVertexCount() == 0)
        return;
    Mesh& mesh = *entry->GetMesh();

    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved(device);
    const float w = entry->GetBounds().width;
    Vector2f offset = GetAnchorOffset(*entry);
    if (m_Alignment == 1)
        offset.x += m_PixelCorrect ? RoundTextPixel(w / 2.0f) : w / 2.0f;
    else if (m_Alignment == 2)
        offset.x += w;

    const Vector3f p = GetPosition();
    Matrix4x4f matrix, step;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), device, true, false);
        const float tx = RoundTextPixel(p.x * cameraRect.width + m_PixelOffset.x);
        const float ty = RoundTextPixel(p.y * cameraRect.height + m_PixelOffset.y);
        matrix.SetTranslate(Vector3f(tx, ty, 0.0f));
        matrix *= step.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        matrix *= step.SetTranslate(Vector3f(offset.x, -offset.y, 0.0f));
    }
    else
    {
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        device.SetWorldMatrix(Matrix4x4f::identity);
        const Vector2f k = GetViewportScale(*font);
        matrix.SetTranslate(Vector3f(p.x + offset.x * k.x, p.y - offset.y * k.y, 0.0f));
        matrix *= step.SetScale(Vector3f(k.x, k.y, 1.0f));
    }
    device.SetViewMatrix(matrix);

    const uint32_t channels = kTextMeshChannels;
    ShaderPassContext& context = GetDefaultPassContext();
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        const ChannelAssigns* assigns = material->SetPassSlow(pass, context);
        if (assigns != nullptr)
            DrawUtil::DrawTextMeshRaw(*assigns, mesh, channels);
    }
}

Rectf GUIText::GetScreenRect(const Rectf&)
{
    if (m_Text.empty())
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    Font* font = GetFontAndMaterial().first;
    if (font == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    TextMeshGenerator* entry = GetEntry(font);
    if (entry == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector2f offset = GetAnchorOffset(*entry);
    const float w = entry->GetBounds().width, h = entry->GetBounds().height;
    ScreenManager* screen = GetScreenManagerPtr();
    const float W = screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
    const float H = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    const Vector3f p = GetPosition();
    Rectf rect;
    if (m_PixelCorrect)
    {
        rect.x = RoundTextPixel(W * p.x + m_PixelOffset.x) + offset.x;
        rect.y = RoundTextPixel(H * p.y + m_PixelOffset.y) + offset.y;
        rect.width = w;
        rect.height = -h;
    }
    else
    {
        const Vector2f k = GetViewportScale(*font);
        rect.x = (p.x + offset.x * k.x) * W;
        rect.y = (p.y - offset.y * k.y) * H;
        rect.width = w * k.x * W;
        rect.height = h * k.y * H;
    }
    if (rect.height < 0.0f)
    {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}

void GUIText::CheckStoredValues()
{
    CheckStoredFloat(m_LineSpacing, 1.0f, "GUIText", "m_LineSpacing");
    CheckStoredFloat(m_TabSize, 4.0f, "GUIText", "m_TabSize");
    CheckStoredFloat(m_PixelOffset.x, 0.0f, "GUIText", "m_PixelOffset.x");
    CheckStoredFloat(m_PixelOffset.y, 0.0f, "GUIText", "m_PixelOffset.y");
    CheckStoredRange(m_Anchor, 8, "GUIText", "m_Anchor");
    CheckStoredRange(m_Alignment, 2, "GUIText", "m_Alignment");
}
} // namespace TextRenderingPrivate

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

namespace TextRenderingPrivate
{
template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        CheckStoredValues();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(GUIText)
ORVANE_IMPLEMENT_OBJECT(GUIText, false)
} // namespace TextRenderingPrivate

void RegisterClass_GUIText()
{
    using TextRenderingPrivate::GUIText;
    RegisterInitializeClassCallback(GUIText::kClassID, &GUIText::RegisterClass, &GUIText::InitializeClass, nullptr,
                                    &GUIText::CleanupClass);
}
