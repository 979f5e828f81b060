/*
 * Keeps an image's sprite and drawing settings, answers layout's size questions, decides how its
 * mesh is built and tests pointer hits against the sprite's alpha. Setters store a value and mark
 * the graphic dirty only when it changed; OnPopulateMesh later reads the stored state and picks a
 * generator by type. Sizes, the sliced and tiled meshes and the hit test share get_pixelsPerUnit,
 * while GetPixelAdjustedRect gives meshes and hits the same rectangle. Loaded fields bypass the
 * setters, so OnAfterDeserialize must bring them into range before the image is drawn.
 */
#include "scripting-api/UI/Image.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/DataUtility.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Material.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/SetPropertyUtility.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/VertexHelper.h"

#include <cmath>
#include <string>

namespace OrvaneEngine::UI
{
Image::Image()
{
    // The flag is declared in a base class, so it can only be assigned in the body, not in a
    // member initialiser.
    m_UseLegacyMeshGeneration = false;
}

// ---- Properties ----

namespace
{
// A sprite whose engine sprite was destroyed counts as none.
Sprite* LiveSprite(const ScriptRef<Sprite>& sprite)
{
    return sprite && ObjectRefBase::IsNativeObjectAlive(sprite.Get()) ? sprite.Get() : nullptr;
}
} // namespace

Sprite* Image::get_sprite() const
{
    return LiveSprite(m_Sprite);
}

void Image::set_sprite(Sprite* value)
{
    // Compares the stored reference, not the live sprite: setting null over a destroyed sprite is
    // still a change and redraws the image.
    if (m_Sprite.Get() == value)
        return;
    m_Sprite = value;
    // A sprite brings its own texture and size as well as its own mesh, so marking only the
    // vertices would not be enough.
    SetAllDirty();
}

Sprite* Image::get_overrideSprite() const
{
    // A destroyed override falls back to the sprite, as if the override had been cleared.
    Sprite* override = LiveSprite(m_OverrideSprite);
    return override != nullptr ? override : LiveSprite(m_Sprite);
}

void Image::set_overrideSprite(Sprite* value)
{
    if (m_OverrideSprite.Get() == value)
        return;
    m_OverrideSprite = value;
    SetAllDirty();
}

void Image::set_type(int value)
{
    if (SetPropertyUtility::SetStruct(m_Type, value))
        SetVerticesDirty();
}

void Image::set_preserveAspect(bool value)
{
    if (SetPropertyUtility::SetStruct(m_PreserveAspect, value))
        SetVerticesDirty();
}

void Image::set_fillCenter(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillCenter, value))
        SetVerticesDirty();
}

void Image::set_fillMethod(int value)
{
    // An unchanged method returns early and so keeps the current origin.
    if (!SetPropertyUtility::SetStruct(m_FillMethod, value))
        return;
    SetVerticesDirty();
    // Origin numbers name different edges or corners under each method, so an old one is not
    // carried over: radial 90 with origin 3 becomes horizontal with origin 0. Callers that set
    // both must set the method first.
    m_FillOrigin = 0;
}

void Image::set_fillAmount(float value)
{
    // Clamping comes before the comparison, so setting 1.5 on a full image changes nothing and
    // does not rebuild it.
    if (SetPropertyUtility::SetStruct(m_FillAmount, Mathf::Clamp01(value)))
        SetVerticesDirty();
}

void Image::set_fillClockwise(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillClockwise, value))
        SetVerticesDirty();
}

void Image::set_fillOrigin(int value)
{
    // Any integer is stored. The radial meshes wrap it into 0..3, while the horizontal and
    // vertical ones only ask whether it equals 1.
    if (SetPropertyUtility::SetStruct(m_FillOrigin, value))
        SetVerticesDirty();
}

Texture2D* Image::get_mainTexture()
{
    if (Sprite* sprite = get_overrideSprite())
        return sprite->get_texture();
    Material* material = get_material();
    // The material's main texture need not be a Texture2D; another kind fails the cast and falls
    // through to the base class.
    if (auto* texture = material != nullptr ? dynamic_cast<Texture2D*>(material->get_mainTexture()) : nullptr)
        return texture;
    return Graphic::get_mainTexture();
}

bool Image::get_hasBorder() const
{
    const Sprite* sprite = get_overrideSprite();
    // One non-zero side is enough to count as a border.
    return sprite != nullptr && sprite->get_border().get_sqrMagnitude() > 0.0f;
}

float Image::get_pixelsPerUnit() const
{
    // Reads the sprite rather than the override, so swapping in an override does not change the
    // scale.
    const Sprite* sprite = get_sprite();
    const float spritePixelsPerUnit = sprite != nullptr ? sprite->get_pixelsPerUnit() : 100.0f;
    Canvas* canvas = const_cast<Image*>(this)->get_canvas();
    const float referencePixelsPerUnit = canvas != nullptr ? canvas->get_referencePixelsPerUnit() : 100.0f;
    // Dividing sprite pixels by this ratio gives rectangle units: at 200 pixels per unit on a
    // canvas of 100 the ratio is 2, and 64 pixels measure 32 units.
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

// ---- Layout ----

float Image::get_preferredWidth() const
{
    const Sprite* sprite = get_overrideSprite();
    if (sprite == nullptr)
        return 0.0f;
    // Nine-sliced and tiled sprites can fill any larger area from their parts, so they ask only
    // for the sprite's minimum size; the other types ask for its full pixel size.
    if (m_Type == NineSlice || m_Type == Tile)
        return DataUtility::GetMinSize(sprite).x / get_pixelsPerUnit();
    return sprite->get_rect().get_width() / get_pixelsPerUnit();
}

float Image::get_preferredHeight() const
{
    const Sprite* sprite = get_overrideSprite();
    if (sprite == nullptr)
        return 0.0f;
    if (m_Type == NineSlice || m_Type == Tile)
        return DataUtility::GetMinSize(sprite).y / get_pixelsPerUnit();
    return sprite->get_rect().get_height() / get_pixelsPerUnit();
}

void Image::SetNativeSize()
{
    const Sprite* sprite = get_overrideSprite();
    if (sprite == nullptr)
        return;
    const float w = sprite->get_rect().get_width() / get_pixelsPerUnit();
    const float h = sprite->get_rect().get_height() / get_pixelsPerUnit();
    const RectTransformRef rt = get_rectTransform();
    // With both anchors at one point, sizeDelta is the whole size and not a difference from the
    // span between the anchors.
    rt.set_anchorMax(rt.get_anchorMin());
    rt.set_sizeDelta(Vector2(w, h));
    SetAllDirty();
}

void Image::OnAfterDeserialize()
{
    Graphic::OnAfterDeserialize();
    if (m_Type < Stretch || m_Type > Fill)
        m_Type = Stretch;
    // The method is repaired before the origin because the origin's allowed range depends on it.
    if (m_FillMethod < FillHorizontal || m_FillMethod > FillRadial360)
        m_FillMethod = FillRadial360;
    // Tested apart from the clamp below, since comparisons with NaN are false and range checks
    // alone may let it through.
    if (std::isnan(m_FillAmount))
        m_FillAmount = 1.0f;
    if (m_FillOrigin < 0)
        m_FillOrigin = 0;
    // These methods have two ends, the radial ones four: a stored origin of 3 becomes 0 under
    // FillVertical but stays 3 under FillRadial360.
    if ((m_FillMethod == FillHorizontal || m_FillMethod == FillVertical) && m_FillOrigin > 1)
        m_FillOrigin = 0;
    if (m_FillOrigin > 3)
        m_FillOrigin = 0;
    m_FillAmount = Mathf::Clamp01(m_FillAmount);
}

// ---- Mesh ----

void Image::OnPopulateMesh(VertexHelper& vh)
{
    // From here on the generators can rely on a live sprite, which they pass on without checking.
    if (get_overrideSprite() == nullptr)
    {
        Graphic::OnPopulateMesh(vh);
        return;
    }
    switch (m_Type)
    {
    case Stretch:
        GenerateSimpleSprite(vh, m_PreserveAspect);
        break;
    case NineSlice:
        GenerateSlicedSprite(vh);
        break;
    case Tile:
        GenerateTiledSprite(vh);
        break;
    case Fill:
        GenerateFilledSprite(vh, m_PreserveAspect);
        break;
    // set_type accepts any integer; an unknown type adds nothing to the helper.
    default:
        break;
    }
}

Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect)
{
    const Sprite* sprite = get_overrideSprite();
    const Vector4 padding = sprite != nullptr ? DataUtility::GetPadding(sprite) : Vector4();
    const Vector2 size = sprite != nullptr ? sprite->get_rect().get_size() : Vector2(0.0f, 0.0f);
    Rect r = GetPixelAdjustedRect();
    const float spriteW = static_cast<float>(Mathf::RoundToInt(size.x));
    const float spriteH = static_cast<float>(Mathf::RoundToInt(size.y));
    // The sprite's padding as fractions of its size: a 100 pixel wide sprite with 10 pixels of
    // padding on the left and 5 on the right is drawn from 0.1 to 0.95 of the rectangle's width.
    const Vector4 v(padding.x / spriteW, padding.y / spriteH, (spriteW - padding.z) / spriteW,
                    (spriteH - padding.w) / spriteH);
    // The size test keeps 0/0 out of the ratio for an empty sprite.
    if (shouldPreserveAspect && size.get_sqrMagnitude() > 0.0f)
    {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.get_width() / r.get_height();
        const Vector2 pivot = get_rectTransform().get_pivot();
        // The rectangle shrinks on the axis where the sprite is relatively smaller, and the offset
        // keeps the pivot in place. A 2:1 sprite in a 100 by 100 rectangle gets height 50, and
        // with pivot.y 0.5 its bottom moves up by 25.
        if (spriteRatio > rectRatio)
        {
            const float oldHeight = r.get_height();
            r.set_height(r.get_width() * (1.0f / spriteRatio));
            r.set_y(r.get_y() + (oldHeight - r.get_height()) * pivot.y);
        }
        else
        {
            const float oldWidth = r.get_width();
            r.set_width(r.get_height() * spriteRatio);
            r.set_x(r.get_x() + (oldWidth - r.get_width()) * pivot.x);
        }
    }
    return Vector4(r.get_x() + r.get_width() * v.x, r.get_y() + r.get_height() * v.y, r.get_x() + r.get_width() * v.z,
                   r.get_y() + r.get_height() * v.w);
}

// ---- Alpha hit test ----

namespace
{
// Borders are stored as left, bottom, right, top, so for axis i the start border is component i
// and the end border is i + 2.
float AxisOf(const Vector4& v, int i)
{
    return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w;
}
float AxisOf(const Vector2& v, int i)
{
    return i == 0 ? v.x : v.y;
}
void SetComponent(Vector2& v, int i, float value)
{
    (i == 0 ? v.x : v.y) = value;
}
} // namespace

// Turns a point measured from the rectangle's bottom-left corner into a position on the sprite,
// undoing the layout of the image's type. The caller must have made sure that a sprite or an
// override is live.
Vector2 Image::MapCoordinate(Vector2 local, const Rect& rect)
{
    // Without a sprite of its own, the override sprite shown is the only rectangle to map to.
    const Sprite* sprite = get_sprite() != nullptr ? get_sprite() : get_overrideSprite();
    const Rect spriteRect = sprite->get_rect();
    if (m_Type == Stretch || m_Type == Fill)
        return Vector2(local.x * spriteRect.get_width() / rect.get_width(),
                       local.y * spriteRect.get_height() / rect.get_height());
    const Vector4 border = sprite->get_border();
    // The adjusted borders are in rectangle units and locate the point; the plain border is in
    // sprite pixels and gives the result.
    const Vector4 adjusted = GetAdjustedBorders(border / get_pixelsPerUnit(), rect);
    const Vector2 size = rect.get_size();
    const Vector2 spriteSize = spriteRect.get_size();
    for (int i = 0; i < 2; ++i)
    {
        const float value = AxisOf(local, i);
        if (value <= AxisOf(adjusted, i))
            continue;
        if (AxisOf(size, i) - value <= AxisOf(adjusted, i + 2))
        {
            // Keeps the distance to the far edge: with a 64 pixel sprite in a width of 200, 195
            // becomes 59, and both are 5 from the end.
            SetComponent(local, i, value - (AxisOf(size, i) - AxisOf(spriteSize, i)));
            continue;
        }
        if (m_Type == NineSlice)
        {
            // The stretched middle maps in proportion: with borders of 10, width 200 and a 64
            // pixel sprite, 100 is halfway between 10 and 190 and so becomes 32, halfway between
            // 10 and 54.
            const float t = Mathf::InverseLerp(AxisOf(adjusted, i), AxisOf(size, i) - AxisOf(adjusted, i + 2), value);
            SetComponent(local, i, Mathf::Lerp(AxisOf(border, i), AxisOf(spriteSize, i) - AxisOf(border, i + 2), t));
        }
        else
        {
            const float tile = AxisOf(spriteSize, i) - AxisOf(border, i) - AxisOf(border, i + 2);
            // Counts from the end of the start border and wraps by one tile: with the same numbers
            // the tile is 44, so 100 gives 90, wraps to 2 and lands on 12.
            SetComponent(local, i, Mathf::Repeat(value - AxisOf(adjusted, i), tile) + AxisOf(border, i));
        }
    }
    return local;
}

bool Image::IsRaycastLocationValid(const Vector2& screenPoint, const MonoObject* eventCamera)
{
    // The default threshold of 1 switches the test off, so no texture is read unless a lower one
    // is set.
    if (m_EventAlphaThreshold >= 1.0f)
        return true;
    const Sprite* sprite = get_overrideSprite();
    if (sprite == nullptr)
        return true;
    Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(get_rectTransform(), screenPoint, eventCamera, local);
    const Rect r = GetPixelAdjustedRect();
    const Vector2 pivot = get_rectTransform().get_pivot();
    // The local point is relative to the pivot, but MapCoordinate counts from the bottom-left
    // corner: at pivot 0.5 and width 200, -50 becomes 50.
    local.x += pivot.x * r.get_width();
    local.y += pivot.y * r.get_height();
    local = MapCoordinate(local, r);
    const Rect t = sprite->get_textureRect();
    const Vector2 normalized(local.x / t.get_width(), local.y / t.get_height());
    try
    {
        const Texture2D* texture = sprite->get_texture();
        // Thrown inside the try so that a missing texture is logged and answered like a failed
        // pixel read.
        if (texture == nullptr)
            throw System::NullReferenceException("The sprite has no texture.");
        // From a fraction of the sprite's area to a coordinate of the whole texture: 0.25 of an
        // area from 128 to 192 is pixel 144, or 0.5625 of a 256 pixel wide texture.
        const float u = Mathf::Lerp(t.get_x(), t.get_xMax(), normalized.x) / static_cast<float>(texture->get_width());
        const float v = Mathf::Lerp(t.get_y(), t.get_yMax(), normalized.y) / static_cast<float>(texture->get_height());
        return texture->GetPixelBilinear(u, v).a >= m_EventAlphaThreshold;
    }
    catch (const MonoException& e)
    {
        Debug::LogError("The image's alpha hit test could not read its sprite's texture: " + e.GetMessage() +
                            " The point counts as a hit.",
                        ObjectRefBase(static_cast<OrvaneEngine::Object*>(this)));
        // A texture that cannot be read leaves the whole rectangle clickable instead of making the
        // element unreachable.
        return true;
    }
}

// Registers the script class and binds stored field names to member offsets, so loading writes the
// members directly and OnAfterDeserialize has to repair them. The override sprite and the alpha
// threshold are not registered and so are not stored.
MonoClass* Image::Register(MonoClass* maskableGraphic)
{
    ManagedClassBuilder builder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "Image");
    builder.Parent(maskableGraphic).CppType<Image>().Method<&Image::OnAfterDeserialize>("OnAfterDeserialize");
    StoredFields fields(builder);
    fields.Engine("m_Sprite", "Sprite", ORVANE_SCRIPT_FIELD_OFFSET(Image, m_Sprite));
    fields.Int("m_Type", ORVANE_SCRIPT_FIELD_OFFSET(Image, m_Type));
    fields.Bool("m_PreserveAspect", ORVANE_SCRIPT_FIELD_OFFSET(Image, m_PreserveAspect));
    fields.Bool("m_FillCenter", ORVANE_SCRIPT_FIELD_OFFSET(Image, m_FillCenter));
    fields.Int("m_FillMethod", ORVANE_SCRIPT_FIELD_OFFSET(Image, m_FillMethod));
    fields.Float("m_FillAmount", ORVANE_SCRIPT_FIELD_OFFSET(Image, m_FillAmount));
    fields.Bool("m_FillClockwise", ORVANE_SCRIPT_FIELD_OFFSET(Image, m_FillClockwise));
    fields.Int("m_FillOrigin", ORVANE_SCRIPT_FIELD_OFFSET(Image, m_FillOrigin));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
