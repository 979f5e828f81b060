/*
 * Picks the look of an immediate-mode GUI element, lays out its image and text, draws them, and
 * measures the same kind of content for layout. Drawing starts in the Draw that takes a control
 * ID, which turns mouse, hot control and keyboard state into flags; the second Draw rounds the
 * rectangle, chooses a style state and passes it to DrawBackground, then DrawContent. Both of
 * those set the one shared GUI clip rectangle before they submit anything, and the draw helpers
 * read it back to skip work that would be invisible. Text comes as a generator from the text
 * module, whose bounds feed the layout and whose mesh is drawn. The materials and the built-in
 * font sit in file-level references that are filled on first successful use.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/StoredTextSettings.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <string>

using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextMeshGenerator;

namespace
{
constexpr int kGUIResourceHideFlags = 61;
// Both TMGenGet calls in this file pass these two values. Text measured by CalcMinMaxWidth with
// other values than the drawn text would get a width that does not match what appears.
constexpr float kTabSize = 16.0f;
constexpr float kLineSpacing = 1.0f;

// Shared by all styles. Each is tested before use, and one that yields null is looked up again,
// except s_DefaultFont, which is only set from outside and is passed over when null.
PPtr<Font> s_DefaultFont;
PPtr<Font> s_BuiltinFont;
PPtr<Orvane::Material> s_BlitMaterial;
PPtr<Orvane::Material> s_BlendMaterial;
PPtr<Orvane::Material> s_TextMaterial;

// Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2. Edges at the same coordinate
// therefore land on the same pixel wherever they are computed.
float Round(float v)
{
    return std::floor(v + 0.5f);
}

// GetGUIStyleState uses this to decide whether a state may be chosen at all: a state that sets
// only a text colour does not count as having its own look.
bool HasBackground(const GUIStyleState& state)
{
    return static_cast<Texture*>(PPtr<Texture>::FromInstanceID(state.m_Background.GetInstanceID())) != nullptr;
}

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

Texture* ImageOf(const GUIContent& content)
{
    return content.m_Image;
}

// Cuts rect to other in place; width and height never below 0.
void Clamp(Rectf& rect, const Rectf& other)
{
    // The result is the overlap of the two. When they do not meet, the far edge falls before the
    // near one and the size becomes 0: x 0-10 cut to x 20-25 gives x0 = 20, x1 = 10 and so width
    // 0, which HasArea then rejects.
    const float x0 = std::max(rect.x, other.x), y0 = std::max(rect.y, other.y);
    const float x1 = std::min(rect.x + rect.width, other.x + other.width);
    const float y1 = std::min(rect.y + rect.height, other.y + other.height);
    rect = Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// The clip rectangle of what is drawn next; zero-sized, nothing is drawn at all.
bool HasArea(const Rectf& rect)
{
    return rect.width > 0.0f && rect.height > 0.0f;
}

// Draws under the clip rectangle set last, so the caller must have set it first. The four border
// widths lose their fraction in the int casts; passing 0 for all of them, as DrawContent does for
// images, asks for no border.
void DrawClippedTexture(const Rectf& rect, Texture* texture, float left, float right, float top, float bottom,
                        const ColorRGBAf& color)
{
    if (!HasArea(GetGUIClipRect()))
        return;
    Orvane::Material* material = GetGUIBlendMaterial();
    if (material == nullptr)
        return;
    DrawGUITexture(rect, texture, int(left), int(right), int(top), int(bottom), ColorRGBA32(color), material);
}

// Returns the material cached in slot, or creates it on the first call that finds the shader. A
// failed lookup leaves slot empty, so a call made before the built-in resources are ready returns
// null and a later one tries again.
Orvane::Material* MaterialFor(PPtr<Orvane::Material>& slot, const char* shaderName, const char* resourceName)
{
    // The shaders declare the clip texture with a white default, and a material's own value wins
    // over the global one: each material holds the clip texture itself, or once the built-in
    // white texture exists nothing is cut. The texture is made again after a graphics restart.
    Texture2D* clip = InitializeGUIClipTexture();
    const Prismel::FastPropertyName clipName("_GUIClipTexture");
    if (Orvane::Material* existing = slot)
    {
        // Compared on every call because the clip texture can be a new object since the last one;
        // the write is skipped while it is still the same.
        if (existing->GetTexture(clipName) != clip)
            existing->SetTexture(clipName, clip);
        return existing;
    }
    ScriptMapper* mapper = GetScriptMapperPtr();
    // The name lookup goes first, and the built-in resource file is only asked when that finds
    // nothing and the resources are initialized.
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr && BuiltinResourceManager::AreResourcesInitialized())
        shader = dynamic_object_cast<Shader>(GetBuiltinResourceManager().GetResource(Shader::kClassID, resourceName));
    if (shader == nullptr)
        return nullptr;
    Orvane::Material* material = Orvane::Material::CreateMaterial(*shader, kGUIResourceHideFlags);
    material->SetTexture(clipName, clip);
    slot = material;
    return material;
}
} // namespace

// ---- stored values ----

namespace
{
// Insets of a million pixels draw nothing sensible already; sums of four stay far from overflow.
constexpr int kMaxStoredInset = 1 << 20;

// One bad channel discards the whole colour: a NaN in alpha also replaces valid red, green and
// blue values, so no half-default mix is left.
void CheckStoredColor(ColorRGBAf& color, const ColorRGBAf& resetValue, const char* field)
{
    if (std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b) && std::isfinite(color.a))
        return;
    WarningString((std::string("GUIStyle: stored ") + field + " is not finite; using the default.").c_str());
    color = resetValue;
}

// Both bounds are allowed values. With the inset range, 2000000 becomes 1048576 and -2000000
// becomes -1048576, with one warning for each value changed.
void CheckStoredInt(int& value, int minValue, int maxValue, const char* field)
{
    if (value >= minValue && value <= maxValue)
        return;
    WarningString((std::string("GUIStyle: stored ") + field + " is out of range; it is held to it.").c_str());
    value = std::clamp(value, minValue, maxValue);
}
} // namespace

// Transfer calls this as its last step when reading, once every field has its stored value. The
// layout code can then add and subtract insets and offsets without testing them again.
void GUIStyle::CheckStoredValues()
{
    GUIStyleState* states[8] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    for (GUIStyleState* state : states)
        CheckStoredColor(state->m_TextColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), "m_TextColor");
    RectOffset* offsets[4] = {&m_Border, &m_Margin, &m_Padding, &m_Overflow};
    for (RectOffset* offset : offsets)
        for (int* side : {&offset->m_Left, &offset->m_Right, &offset->m_Top, &offset->m_Bottom})
            CheckStoredInt(*side, -kMaxStoredInset, kMaxStoredInset, "inset");
    // 0 stays legal because it means the font's own size, as GetLineHeight shows.
    CheckStoredInt(m_FontSize, 0, TextRenderingPrivate::kMaxFontSize, "m_FontSize");
    TextRenderingPrivate::CheckStoredFloat(m_ContentOffset.x, 0.0f, "GUIStyle", "m_ContentOffset.x");
    TextRenderingPrivate::CheckStoredFloat(m_ContentOffset.y, 0.0f, "GUIStyle", "m_ContentOffset.y");
    TextRenderingPrivate::CheckStoredFloat(m_FixedWidth, 0.0f, "GUIStyle", "m_FixedWidth");
    TextRenderingPrivate::CheckStoredFloat(m_FixedHeight, 0.0f, "GUIStyle", "m_FixedHeight");
}

// ---- drawing ----

void GUIStyle::Draw(GUIState& state, const Rectf& rect, GUIContent& content, int controlID, bool on) const
{
    // The hot control is the one that holds the mouse, and 0 means that none does. While another
    // control is hot, this one neither hovers nor becomes active, even with the mouse over it.
    const int hot = state.m_EternalGUIState->m_HotControl;
    const Vector2f mouse = state.GetCurrentEvent().mousePosition;
    const bool insideRect = GUIRectContains(rect, mouse);
    bool isHover = false, insideClip = false;
    // The mouse counts as used as soon as it is over the element, even when another control is hot
    // and isHover therefore stays false.
    if (insideRect && state.m_ClipState.m_Enabled)
    {
        insideClip = true;
        state.m_MouseUsed = 1;
        isHover = hot == 0 || hot == controlID;
    }
    const bool enabled = state.m_OnGUIState.m_Enabled != 0;
    // A press shows only while the mouse is still inside the rectangle: dragging off the control
    // drops the pressed look, and dragging back restores it as long as the control stays hot.
    const bool isActive = hot == controlID && enabled && insideRect;
    const bool hasKeyboardFocus = state.m_MultiFrameGUIState.m_KeyboardControl == controlID && enabled &&
                                  state.m_OnGUIState.m_ShowKeyboardControl != 0;
    Draw(state, rect, content, isHover, isActive, on, hasKeyboardFocus);
    if (content.m_Tooltip.length > 0)
    {
        // The hot control keeps its tooltip even when the mouse has left the rectangle. The
        // insideClip test covers plain hovering, whichever control is hot.
        if (hot == controlID || insideClip || isActive)
            state.m_OnGUIState.SetMouseTooltip(content.m_Tooltip);
        if (hasKeyboardFocus)
            state.m_OnGUIState.SetKeyTooltip(content.m_Tooltip);
    }
}

// A fixed width or height of 0 means not fixed, and the size of rect is used for that axis.
void GUIStyle::Draw(GUIState& state, const Rectf& rect, GUIContent& content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus) const
{
    const float w = m_FixedWidth != 0.0f ? m_FixedWidth : rect.width;
    const float h = m_FixedHeight != 0.0f ? m_FixedHeight : rect.height;
    // Both edges are rounded, not the position and the size, so neighbours share a pixel edge. A
    // rect at x 0.4 with width 10.2 spans 0 to Round(10.6) = 11, and the next one, starting at
    // 10.6, also begins at 11; rounding the width alone would give 10 and leave a gap.
    const float x0 = Round(rect.x), x1 = Round(rect.x + w);
    const float y0 = Round(rect.y), y1 = Round(rect.y + h);
    const Rectf& visible = state.m_ClipState.m_VisibleRect;
    // Only vertical distance is tested here, which drops the rows of a long list that are scrolled
    // out of view. Anything off to the side is left to the clip rectangle.
    if (y1 < visible.y || y0 > visible.y + visible.height)
        return;
    const Rectf box(x0, y0, x1 - x0, y1 - y0);
    // With m_AllowHover off the pressed look goes too, since GetGUIStyleState requires hover for
    // the active state.
    const GUIStyleState* styleState =
        GetGUIStyleState(state, isHover && state.m_EternalGUIState->m_AllowHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, box, styleState);
    DrawContent(state, box, content, styleState);
}

// Later tests override earlier ones: hover, then keyboard focus, then active. A state without a
// background is passed over, and the result is never null because m_Normal is the last resort,
// with or without a background.
const GUIStyleState* GUIStyle::GetGUIStyleState(GUIState& state, bool isHover, bool isActive, bool on,
                                                bool hasKeyboardFocus) const
{
    const GUIStyleState& hover = on ? m_OnHover : m_Hover;
    const GUIStyleState& focused = on ? m_OnFocused : m_Focused;
    const GUIStyleState& active = on ? m_OnActive : m_Active;
    const GUIStyleState* candidate = isHover && HasBackground(hover) ? &hover : nullptr;
    if (hasKeyboardFocus)
    {
        // A focused element without a focused background borrows the hover look, even when the
        // mouse is elsewhere.
        if (HasBackground(focused))
            candidate = &focused;
        else if (HasBackground(hover))
            candidate = &hover;
    }
    // isActive alone is not enough. If hover was refused, the candidate chosen so far stands.
    if (isHover && isActive && HasBackground(active))
        candidate = &active;
    const bool enabled = state.m_OnGUIState.m_Enabled != 0;
    // Off styles fall back straight to m_Normal, and a disabled element uses it whatever the flags
    // say.
    if (!on)
    {
        if (!enabled)
            candidate = &m_Normal;
        return candidate != nullptr && HasBackground(*candidate) ? candidate : &m_Normal;
    }
    if (!enabled)
        candidate = &m_Normal;
    // On styles fall back in two steps: first to m_OnNormal, then to m_Normal when m_OnNormal has
    // no background. In that second case the text colour also comes from m_Normal, so an
    // m_OnNormal that sets only a text colour has no effect.
    if (candidate == nullptr || !HasBackground(*candidate) || !enabled)
        candidate = &m_OnNormal;
    return HasBackground(*candidate) ? candidate : &m_Normal;
}

void GUIStyle::DrawBackground(GUIState& state, const Rectf& box, const GUIStyleState* styleState) const
{
    // Set before the test for a missing texture, so the clip is the visible area afterwards
    // whether or not a background was drawn.
    SetGUIClipRect(state.m_ClipState.m_VisibleRect);
    Texture* background =
        styleState != nullptr
            ? static_cast<Texture*>(PPtr<Texture>::FromInstanceID(styleState->m_Background.GetInstanceID()))
            : nullptr;
    if (background == nullptr)
        return;
    ColorRGBAf color = Multiply(state.m_OnGUIState.m_Color, state.m_OnGUIState.m_BackgroundColor);
    if (state.m_OnGUIState.m_Enabled == 0)
        color.a *= 0.5f;
    // Overflow grows the drawn area outwards without moving the content, which is placed from box.
    // With box spanning x 10 to 110, a left overflow of 3 and a right one of 5, the texture spans
    // 7 to 115, a width of 108. Negative values shrink it.
    const float left = box.x - float(m_Overflow.m_Left), top = box.y - float(m_Overflow.m_Top);
    const Rectf target(left, top, (box.x + box.width + float(m_Overflow.m_Right)) - left,
                       (box.y + box.height + float(m_Overflow.m_Bottom)) - top);
    DrawClippedTexture(target, background, float(m_Border.m_Left), float(m_Border.m_Right), float(m_Border.m_Top),
                       float(m_Border.m_Bottom), color);
}

// The order matters: the text is generated first, because its size decides how much room the image
// gets, then both are placed, then the clip is set, and only then is anything drawn.
void GUIStyle::DrawContent(GUIState& state, const Rectf& box, GUIContent& content,
                           const GUIStyleState* styleState) const
{
    const bool enabled = state.m_OnGUIState.m_Enabled != 0;
    ColorRGBAf imageColor = Multiply(state.m_OnGUIState.m_Color, state.m_OnGUIState.m_ContentColor);
    // Taken from imageColor before the disabled fade below. Taken after it, the alpha of disabled
    // text would be halved twice, to a quarter.
    ColorRGBAf textColor = Multiply(styleState->m_TextColor, imageColor);
    if (!enabled)
    {
        imageColor.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    TextMeshGenerator* generator = nullptr;
    Vector2f textSize(0.0f, 0.0f);
    if (m_ImagePosition != kImageOnly && content.m_Text.length > 0)
    {
        generator = GetGenerator(box, content, ColorRGBA32(textColor));
        if (generator != nullptr)
            textSize = Vector2f(generator->GetBounds().width, generator->GetBounds().height);
    }
    Texture* image = ImageOf(content);
    Vector2f imageSize(0.0f, 0.0f);
    if (image != nullptr && m_ImagePosition != kTextOnly)
        imageSize = Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));

    // Padding moves all four edges inwards. The size can come out negative when the padding is
    // larger than the box, and HasArea catches that once clipping applies.
    const float px = box.x + float(m_Padding.m_Left), py = box.y + float(m_Padding.m_Top);
    const Rectf padded(px, py, (box.x + box.width - float(m_Padding.m_Right)) - px,
                       (box.y + box.height - float(m_Padding.m_Bottom)) - py);
    Rectf imageRect(0, 0, 0, 0), textRect(0, 0, 0, 0);
    float contentWidth = 0.0f, contentHeight = 0.0f;
    CalcContentRects(padded, imageSize, textSize, imageRect, textRect, contentWidth, contentHeight, m_ImagePosition,
                     m_Alignment, m_ContentOffset);

    const Rectf& visible = state.m_ClipState.m_VisibleRect;
    bool narrowed = false;
    // The clip is narrowed only when clipping is on and the content is larger than the padded
    // area; otherwise content may run into the padding. The narrowed clip cuts the image as well
    // as the text.
    if (m_TextClipping != 0 && (contentWidth > padded.width || contentHeight > padded.height))
    {
        // The clip follows m_ContentOffset just as the content does, while m_ClipOffset moves the
        // clip alone.
        Rectf clip(padded.x + m_ContentOffset.x + m_ClipOffset.x, padded.y + m_ContentOffset.y + m_ClipOffset.y,
                   padded.width, padded.height);
        Clamp(clip, visible);
        if (!HasArea(clip))
            return;
        SetGUIClipRect(clip);
        narrowed = true;
    }
    else
        SetGUIClipRect(visible);

    // CalcContentRects leaves a rectangle at zero width when there is nothing to place in it, so
    // the width serves as the test for drawing.
    if (generator != nullptr && textRect.width != 0.0f)
        RenderText(textRect, *generator);
    if (imageRect.width != 0.0f)
        DrawClippedTexture(imageRect, image, 0, 0, 0, 0, imageColor);
    // The clip is shared by all GUI drawing; left narrowed, it would also cut whatever is drawn
    // next.
    if (narrowed)
        SetGUIClipRect(visible);
}

// Works in three steps: shrink the image to the room left, add up the content size, then align
// that block in r and place the parts within it. image is changed in place to its fitted size.
// Example for kImageLeft: r of 100x20 at the origin, image 40x40, text 50x16. The scale is
// min(50/40, 20/40) = 0.5, the image 20x20 and the content 70x20.
void GUIStyle::CalcContentRects(const Rectf& r, Vector2f& image, Vector2f text, Rectf& imageRect, Rectf& textRect,
                                float& contentW, float& contentH, int imagePosition, int alignment, Vector2f offset)
{
    contentW = contentH = 0.0f;
    const auto fit = [&image](float scale) { image = Vector2f(Round(image.x * scale), Round(image.y * scale)); };
    const auto clamp01 = [](float s) { return std::clamp(s, 0.0f, 1.0f); };
    switch (imagePosition)
    {
    // The text keeps its full size and the image gets what remains. The scale is held to 0-1, so
    // an image is never enlarged, and one with no room left shrinks to nothing and is then not
    // placed.
    case kImageLeft:
        if (image.x > 0.0f)
            fit(clamp01(std::min((r.width - text.x) / image.x, r.height / image.y)));
        contentW = image.x + text.x;
        contentH = std::max(image.y, text.y);
        break;
    case kImageAbove:
        if (image.x > 0.0f)
            fit(clamp01(std::min(r.width / image.x, (r.height - text.y) / image.y)));
        contentW = std::max(image.x, text.x);
        contentH = image.y + text.y;
        break;
    case kImageOnly:
        if (image.x > 0.0f)
            fit(std::min({1.0f, r.width / image.x, r.height / image.y}));
        contentW = image.x;
        contentH = image.y;
        break;
    case kTextOnly:
        contentW = text.x;
        contentH = text.y;
        break;
    // An unknown position leaves both rectangles as the caller passed them and the content size at
    // 0.
    default:
        return;
    }
    // Column and row of the nine anchors as fractions of the free space: index modulo 3 gives
    // left, centre or right, and index divided by 3 gives top, middle or bottom. Alignment 5 reads
    // 1 and 0.5, the right edge at middle height.
    static constexpr float kFx[9] = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};
    static constexpr float kFy[9] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1};
    const bool known = alignment >= 0 && alignment < 9;
    const float fx = known ? kFx[alignment] : 0.0f, fy = known ? kFy[alignment] : 0.0f;
    // Content larger than r gives negative free space, so centred content sticks out equally on
    // both sides and right-aligned content sticks out on the left. In the example above, alignment
    // 4 gives x = 0.5 * (100 - 70) = 15 and y = 0.
    const float x = Round(offset.x + (r.x + fx * (r.width - contentW)));
    const float y = Round(offset.y + (r.y + fy * (r.height - contentH)));
    switch (imagePosition)
    {
    case kImageLeft:
        if (image.x > 0.0f)
            imageRect = Rectf(x, y + (contentH - image.y) * 0.5f, image.x, image.y);
        // One pixel separates image and text, and contentW does not include it. In the example the
        // image covers x 15 to 35, and the text starts at x 36 and y (20 - 16) * 0.5 = 2.
        if (text.x > 0.0f)
            textRect = Rectf(image.x > 0.0f ? x + image.x + 1.0f : x, y + (contentH - text.y) * 0.5f, text.x, text.y);
        break;
    case kImageAbove:
        if (image.x > 0.0f)
            imageRect = Rectf(Round(x + (contentW - image.x) * 0.5f), y, image.x, image.y);
        if (text.x > 0.0f)
            textRect = Rectf(Round(x + (contentW - text.x) * 0.5f), y + image.y, text.x, text.y);
        break;
    case kImageOnly:
        if (image.x > 0.0f)
            imageRect = Rectf(Round(x + (contentW - image.x) * 0.5f), y, image.x, image.y);
        break;
    default:
        if (text.x > 0.0f)
            textRect = Rectf(x, y, text.x, text.y);
        break;
    }
}

// Uses the clip rectangle that DrawContent has just set, and draws nothing when it has no area or
// the mesh has no vertices.
void GUIStyle::RenderText(const Rectf& rect, TextMeshGenerator& generator) const
{
    Mesh* mesh = generator.GetMesh();
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || !HasArea(GetGUIClipRect()))
        return;
    Orvane::Material* material = GetGUITextMaterial();
    if (material == nullptr)
        return;
    // The text material is shared by every style, so colour and font texture are set again for
    // each draw. White leaves the colour carried by the mesh unchanged.
    material->SetColor(Prismel::FastPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
    if (Font* font = GetCurrentFont())
    {
        Texture* texture = font->GetTexture();
        // A font without a texture of its own supplies the one held by its material.
        if (texture == nullptr)
            if (Orvane::Material* fontMaterial = font->GetMaterial())
                texture = fontMaterial->GetTexture(Prismel::FastPropertyName("_MainTex"));
        material->SetTexture(Prismel::FastPropertyName("_MainTex"), texture);
    }
    GfxDevice& device = GetGfxDevice();
    // Puts the device matrices back when the function returns. It must be created before
    // SetViewMatrix and outlive the pass loop, or later GUI drawing would inherit this text's
    // offset.
    DeviceMVPMatricesState saved(device);
    const Vector2f offset = generator.GetTextOffset(rect);
    Matrix4x4f view;
    // The mesh is positioned through the view matrix rather than by rewriting its vertices.
    view.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    device.SetViewMatrix(view);
    ShaderPassContext& context = GetDefaultPassContext();
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        const ChannelAssigns* assigns = material->SetPassSlow(pass, context);
        // A pass that returns no channel assignments is skipped, and the remaining passes still
        // run.
        if (assigns != nullptr)
            DrawUtil::DrawTextMeshRaw(*assigns, *mesh, 0xd);
    }
}

// ---- measuring ----

Vector2f GUIStyle::DoCalcSize(GUIContent& content, Vector2f c) const
{
    // With both sizes fixed, the content cannot change the answer, so no text is generated.
    // Padding is not added: fixed sizes are outer sizes.
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    Vector2f text(0.0f, 0.0f), image(0.0f, 0.0f);
    if (content.m_Text.length > 0 && m_ImagePosition != kImageOnly)
        if (TextMeshGenerator* generator = GetGenerator(Rectf(0, 0, 0, 0), content))
            text = Vector2f(generator->GetBounds().width, generator->GetBounds().height);
    Texture* texture = ImageOf(content);
    if (texture != nullptr && m_ImagePosition != kTextOnly)
        image = Vector2f(float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    // Both helpers scale one axis to a given length and keep the aspect ratio. They divide by the
    // other axis, so they are called only once the image is known to have a size.
    const auto fitHeight = [&image](float height) { image = Vector2f(image.x * height / image.y, height); };
    const auto fitWidth = [&image](float width) { image = Vector2f(width, image.y * width / image.x); };
    Vector2f size(0.0f, 0.0f);
    switch (m_ImagePosition)
    {
    case kImageLeft:
        if (image.x > 0.0f)
        {
            // A constraint of 0 or less means no limit on that axis, which is how CalcSize asks
            // for the natural size. Example: limits 100x20, text 50 wide, image 40x40. The image
            // is too high, but 50 + 40 = 90 is not too wide, so it becomes 20x20 and the content
            // is 70 wide.
            const bool tooHigh = c.y > 0.0f && image.y > c.y;
            const bool tooWide = c.x > 0.0f && text.x + image.x > c.x;
            if (tooHigh && tooWide)
            {
                if (c.y / image.y < c.x / image.x)
                    fitHeight(c.y);
                else
                    fitWidth(c.x - text.x);
            }
            else if (tooHigh)
                fitHeight(c.y);
            else if (tooWide)
                fitWidth(c.x - text.x);
        }
        size = Vector2f(text.x + image.x, std::max(text.y, image.y));
        break;
    case kImageAbove:
        if (image.y > 0.0f)
        {
            // Here the text takes up height instead of width, so the height limit applies to text
            // and image together and the width limit to the image alone.
            const bool tooHigh = c.y > 0.0f && text.y + image.y > c.y;
            const bool tooWide = c.x > 0.0f && image.x > c.x;
            if (tooHigh && tooWide)
            {
                if (c.y / image.y < c.x / image.x)
                    fitHeight(c.y - text.y);
                else
                    fitWidth(c.x);
            }
            else if (tooHigh)
                fitHeight(c.y - text.y);
            else if (tooWide)
                fitWidth(c.x);
        }
        size = Vector2f(std::max(text.x, image.x), text.y + image.y);
        break;
    case kImageOnly:
        size = image;
        break;
    case kTextOnly:
        size = text;
        break;
    default:
        break;
    }
    // Empty content still gets the height of one line, so an empty text field does not collapse to
    // its padding.
    if (m_ImagePosition != kImageOnly && texture == nullptr && content.m_Text.length == 0)
        size.y = GetLineHeight();
    // Padding is added after the constraints were applied, so the limits concern the content and
    // the returned size can exceed them by the padding. A single fixed axis then replaces its sum
    // entirely.
    size.x += m_Padding.Horizontal();
    size.y += m_Padding.Vertical();
    if (m_FixedWidth != 0.0f)
        size.x = m_FixedWidth;
    if (m_FixedHeight != 0.0f)
        size.y = m_FixedHeight;
    return size;
}

// width includes the padding, which GetGenerator takes off before wrapping. The image counts at
// its full height and is not scaled to width.
float GUIStyle::CalcHeight(GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    Texture* texture = ImageOf(content);
    const float imageH = texture != nullptr ? float(texture->GetDataHeight()) : 0.0f;
    // The height of 1000 does not limit the text. It matters only for wrapped text beside an
    // image, where IMGUI::GetGenerator uses it to work out the image's scale.
    TextMeshGenerator* generator = GetGenerator(Rectf(0, 0, width, 1000), content);
    const float textH = generator != nullptr ? generator->GetBounds().height : 0.0f;
    float height = 0.0f;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        height = std::max(textH, imageH);
        break;
    case kImageAbove:
        height = imageH + textH;
        break;
    case kImageOnly:
        height = imageH;
        break;
    case kTextOnly:
        height = textH;
        break;
    default:
        break;
    }
    return height + m_Padding.Vertical();
}

void GUIStyle::CalcMinMaxWidth(GUIContent& content, float* minWidth, float* maxWidth) const
{
    if (m_FixedWidth != 0.0f)
    {
        *minWidth = *maxWidth = m_FixedWidth;
        return;
    }
    TextRendering::ITextRendering* text = TextRendering::GetITextRendering();
    if (text == nullptr)
        return;
    // A wrap width of 0 lays the text out unwrapped, which gives the largest width it can use.
    // Only the bounds are read, so the colour is plain white.
    TextMeshGenerator* generator =
        text->TMGenGet(content.m_Text, GetCurrentFont(), static_cast<TextRendering::TextAnchor>(m_Alignment),
                       TextRendering::kAuto, 0.0f, kTabSize, kLineSpacing, m_RichText, true,
                       ColorRGBA32(255, 255, 255, 255), GetGUIState().m_PixelsPerPoint, m_FontSize, m_FontStyle);
    const float textW = generator != nullptr ? generator->GetBounds().width : 0.0f;
    // Wrapped text may be squeezed to 32 but is never asked to be wider than it is: text 120 wide
    // gives min 32 and max 120, text 20 wide gives 20 for both. An image 16 wide on the left makes
    // the first case 48 and 136, before padding.
    float maxW = textW, minW = m_WordWrap ? std::min(textW, 32.0f) : textW;
    if (Texture* texture = ImageOf(content))
    {
        const float imageW = float(texture->GetDataWidth());
        if (m_ImagePosition == kImageOnly)
            minW = maxW = imageW;
        else if (m_ImagePosition == kImageAbove)
        {
            minW = std::max(minW, imageW);
            maxW = std::max(maxW, imageW);
        }
        else if (m_ImagePosition == kImageLeft)
        {
            minW += imageW;
            maxW += imageW;
        }
    }
    const float padding = m_Padding.Horizontal();
    *minWidth = minW + padding;
    *maxWidth = maxW + padding;
}

float GUIStyle::GetLineHeight() const
{
    Font* font = GetCurrentFont();
    if (font == nullptr)
        return 0.0f;
    const float spacing = font->GetLineSpacing();
    // The font's spacing applies at the font's own size, so it is scaled to the style's: spacing
    // 18 at font size 16 gives 36 for m_FontSize 32. Sizes above 500 count as 500. A font that
    // reports size 0 skips the division and returns its spacing unscaled.
    if (m_FontSize != 0 && font->GetFontSize() != 0)
        return spacing * float(std::min(m_FontSize, 500)) / float(font->GetFontSize());
    return spacing;
}

// ---- fonts and generators ----

Font* GUIStyle::GetCurrentFont() const
{
    // The style's own font wins, then the one given to SetDefaultFont, then the built-in one. The
    // result can still be null if the last is not available.
    if (Font* own = PPtr<Font>::FromInstanceID(m_Font.GetInstanceID()))
        return own;
    if (Font* fallback = s_DefaultFont)
        return fallback;
    return GetBuiltinFont();
}

// Only a successful lookup is remembered. Until the built-in resources are ready, each call logs
// the message, returns null and tries again next time.
Font* GUIStyle::GetBuiltinFont()
{
    if (Font* font = s_BuiltinFont)
        return font;
    Font* font = nullptr;
    if (BuiltinResourceManager::AreResourcesInitialized())
        font = dynamic_object_cast<Font>(GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf"));
    if (font == nullptr)
    {
        LogString("Couldn't load default font or font material!");
        return nullptr;
    }
    s_BuiltinFont = font;
    return font;
}

void GUIStyle::SetDefaultFont(Font* font)
{
    s_DefaultFont = font;
}

// Used by the measuring methods, which have no style state at hand, so the text colour is that of
// m_Normal. Tint and disabled fade match what DrawContent applies.
TextMeshGenerator* GUIStyle::GetGenerator(const Rectf& rect, GUIContent& content) const
{
    const GUIState& state = GetGUIState();
    ColorRGBAf color =
        Multiply(Multiply(state.m_OnGUIState.m_Color, state.m_OnGUIState.m_ContentColor), m_Normal.m_TextColor);
    if (state.m_OnGUIState.m_Enabled == 0)
        color.a *= 0.5f;
    return GetGenerator(rect, content, ColorRGBA32(color));
}

// rect is the outer rectangle: callers must not remove the padding themselves, or it would be
// taken off twice.
TextMeshGenerator* GUIStyle::GetGenerator(const Rectf& rect, GUIContent& content, ColorRGBA32 color) const
{
    const float px = rect.x + float(m_Padding.m_Left), py = rect.y + float(m_Padding.m_Top);
    const Rectf padded(px, py, (rect.x + rect.width - float(m_Padding.m_Right)) - px,
                       (rect.y + rect.height - float(m_Padding.m_Bottom)) - py);
    return IMGUI::GetGenerator(padded, content, GetCurrentFont(), m_Alignment, m_WordWrap, m_RichText, color,
                               GetGUIState().m_PixelsPerPoint, m_FontSize, m_FontStyle, m_ImagePosition);
}

namespace IMGUI
{
TextMeshGenerator* GetGenerator(const Rectf& rect, const GUIContent& content, Font* font, int anchor, bool wordWrap,
                                bool richText, ColorRGBA32 color, float pixelsPerPoint, int fontSize, int fontStyle,
                                int imagePosition)
{
    TextRendering::ITextRendering* text = TextRendering::GetITextRendering();
    if (text == nullptr)
        return nullptr;
    float wrapWidth = 0.0f;
    if (wordWrap)
    {
        // Wrapped text has no width to fill when only the image is shown, so there is no
        // generator, and callers must accept null.
        if (imagePosition == kImageOnly)
            return nullptr;
        wrapWidth = rect.width;
        Texture* image = content.m_Image;
        if (imagePosition == kImageLeft && image != nullptr && image->GetDataWidth() > 0 && image->GetDataHeight() > 0)
        {
            const float w = float(image->GetDataWidth()), h = float(image->GetDataHeight());
            // The text size is not known yet, so the image is fitted to the whole rectangle and
            // its width is taken from the wrap width. In a rectangle 190 wide and high enough, a
            // 64x32 image keeps scale 1 and leaves 126 for the text.
            const float scale = std::clamp(std::min(rect.height / h, rect.width / w), 0.0f, 1.0f);
            wrapWidth -= Round(w * scale);
        }
    }
    // A stored anchor outside 0-8 reads as upper left.
    const int safeAnchor = anchor >= 0 && anchor <= 8 ? anchor : 0;
    return text->TMGenGet(content.m_Text, font, static_cast<TextRendering::TextAnchor>(safeAnchor),
                          TextRendering::kAuto, wrapWidth, kTabSize, kLineSpacing, richText, true, color,
                          pixelsPerPoint, fontSize, fontStyle);
}
} // namespace IMGUI

// ---- resources ----

Orvane::Material* GetGUIBlitMaterial()
{
    // Each of the three getters has its own slot, so a shader that is missing for one does not
    // affect the others. The first name is for the shader lookup, the second for the built-in
    // resource.
    return MaterialFor(s_BlitMaterial, "Hidden/Internal-GUITextureBlit", "Internal-GUITextureBlit.shader");
}

Orvane::Material* GetGUIBlendMaterial()
{
    return MaterialFor(s_BlendMaterial, "Hidden/Internal-GUITextureClip", "Internal-GUITextureClip.shader");
}

Orvane::Material* GetGUITextMaterial()
{
    return MaterialFor(s_TextMaterial, "Hidden/Internal-GUITextureClipText", "Internal-GUITextureClipText.shader");
}

namespace
{
BuiltinSkinProvider s_BuiltinSkinProvider = nullptr;
}

ScriptingObjectPtr GetBuiltinSkin(int index)
{
    // The game skin is a script object; until the script API provides it, there is none.
    return s_BuiltinSkinProvider != nullptr ? s_BuiltinSkinProvider(index) : nullptr;
}

// Replaces any earlier provider; passing null makes GetBuiltinSkin return null again.
void SetBuiltinSkinProvider(BuiltinSkinProvider provider)
{
    s_BuiltinSkinProvider = provider;
}

// The mode is ignored: every mode gets entry 0.
ScriptingObjectPtr GetDefaultSkin(int)
{
    return GetBuiltinSkin(0);
}

// Clears the references without destroying what they refer to. The installed skin provider stays
// in place.
void ResetGUIStyleResourcesForTests()
{
    s_DefaultFont = PPtr<Font>();
    s_BuiltinFont = PPtr<Font>();
    s_BlitMaterial = PPtr<Orvane::Material>();
    s_BlendMaterial = PPtr<Orvane::Material>();
    s_TextMaterial = PPtr<Orvane::Material>();
}

// The readers' one copy of a style's transfer (GUIStyle.h says why).
template void GUIStyle::Transfer(StreamedBinaryRead<false>&);
// These lines pair with the extern template declarations in the header, which keep other units
// from generating the code. A reader declared there but not instantiated here would leave its
// symbol undefined at link time.
template void GUIStyle::Transfer(StreamedBinaryRead<true>&);
template void GUIStyle::Transfer(SafeBinaryRead&);
