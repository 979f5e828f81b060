/*
 * Turns a string and its font settings into canvas quads and reports the preferred size to layout.
 * Property setters store a value and mark vertices, layout or both dirty; a later rebuild reaches
 * OnPopulateMesh, which runs a text generator and copies its quads into the vertex helper, scaled
 * from pixels to local units. Drawing and measuring use separate cached generators, so one does
 * not disturb the other's results. While enabled, the text is registered with the font tracker,
 * and FontTextureChanged discards cached glyph data when the font's texture changes. A flag shared
 * by mesh filling and that callback keeps generation from re-entering itself.
 */
#include "scripting-api/UI/Text.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIVertex.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Material.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/CanvasUpdateRegistry.h"
#include "scripting-api/UI/FontUpdateTracker.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/SetPropertyUtility.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/VertexHelper.h"

#include <algorithm>

namespace OrvaneEngine::UI
{
namespace
{
// Gives callers that return a string by reference something that outlives the call; a temporary
// would dangle.
const std::string& EmptyString()
{
    static const std::string s_Empty;
    return s_Empty;
}
} // namespace

Text::Text() : m_FontData(FontData::defaultFontData())
{
    m_UseLegacyMeshGeneration = false;
}

Text::~Text() = default;

// Created on first use and then kept for the life of the text, so later strings reuse it. The size
// passed in is the byte length of the text at that first moment, not a limit tied to later values.
TextGenerator& Text::get_cachedTextGenerator() const
{
    if (!m_TextCache)
    {
        const std::string& text = get_text();
        m_TextCache = text.empty() ? std::make_unique<TextGenerator>()
                                   : std::make_unique<TextGenerator>(static_cast<int>(text.size()));
    }
    return *m_TextCache;
}

// Measuring runs with other extents than drawing, for instance zero width, so it gets its own
// generator and leaves the vertices meant for the mesh alone.
TextGenerator& Text::get_cachedTextGeneratorForLayout() const
{
    if (!m_TextCacheForLayout)
        m_TextCacheForLayout = std::make_unique<TextGenerator>();
    return *m_TextCacheForLayout;
}

// ---- Properties ----

Font Text::get_font() const
{
    return Data().get_font();
}

void Text::set_font(const Font& value)
{
    if (get_font() == value)
        return;
    // The tracker is handed only this text, so any font it looks up through it must still be the
    // old one when untracking and already the new one when tracking. Swapping these steps could
    // leave the text registered under the wrong font.
    FontUpdateTracker::UntrackText(this);
    Data().set_font(value);
    FontUpdateTracker::TrackText(this);
    SetAllDirty();
}

// For settings that can change both the drawn quads and the preferred size. Setters call it only
// when SetPropertyUtility reports a change, so assigning the same value again triggers no rebuild.
void Text::SetVerticesAndLayoutDirty()
{
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::set_supportRichText(bool value)
{
    if (SetPropertyUtility::SetStruct(Data().m_RichText, value))
        SetVerticesAndLayoutDirty();
}

void Text::set_resizeTextForBestFit(bool value)
{
    if (SetPropertyUtility::SetStruct(Data().m_BestFit, value))
        SetVerticesAndLayoutDirty();
}

void Text::set_resizeTextMinSize(int value)
{
    if (SetPropertyUtility::SetStruct(Data().m_MinSize, value))
        SetVerticesAndLayoutDirty();
}

void Text::set_resizeTextMaxSize(int value)
{
    if (SetPropertyUtility::SetStruct(Data().m_MaxSize, value))
        SetVerticesAndLayoutDirty();
}

void Text::set_alignment(TextAnchor value)
{
    // Enum settings are stored as int32_t, so the value is cast to let the comparison and the
    // store work on the same type.
    if (SetPropertyUtility::SetStruct(Data().m_Alignment, static_cast<int32_t>(value)))
        SetVerticesAndLayoutDirty();
}

void Text::set_alignByGeometry(bool value)
{
    if (SetPropertyUtility::SetStruct(Data().m_AlignByGeometry, value))
        SetVerticesDirty();
}

void Text::set_fontSize(int value)
{
    if (SetPropertyUtility::SetStruct(Data().m_FontSize, value))
        SetVerticesAndLayoutDirty();
}

void Text::set_horizontalOverflow(HorizontalWrapMode value)
{
    if (SetPropertyUtility::SetStruct(Data().m_HorizontalOverflow, static_cast<int32_t>(value)))
        SetVerticesAndLayoutDirty();
}

void Text::set_verticalOverflow(VerticalWrapMode value)
{
    if (SetPropertyUtility::SetStruct(Data().m_VerticalOverflow, static_cast<int32_t>(value)))
        SetVerticesAndLayoutDirty();
}

void Text::set_lineSpacing(float value)
{
    if (SetPropertyUtility::SetStruct(Data().m_LineSpacing, value))
        SetVerticesAndLayoutDirty();
}

void Text::set_fontStyle(FontStyle value)
{
    if (SetPropertyUtility::SetStruct(Data().m_FontStyle, static_cast<int32_t>(value)))
        SetVerticesAndLayoutDirty();
}

// Restores default settings if the reference is null, so callers can dereference the result
// without a check. The const_cast is needed because const getters also come through here.
FontData& Text::Data() const
{
    if (m_FontData.Get() == nullptr)
        const_cast<Text*>(this)->m_FontData = FontData::defaultFontData();
    return *m_FontData;
}

// A null managed string reads as empty. The reference points into the current string object, which
// set_text replaces, so it should not be held across a change of text.
const std::string& Text::StoredText() const
{
    return m_Text.Get() != nullptr ? m_Text->text : EmptyString();
}

const std::string& Text::get_text() const
{
    return StoredText();
}

void Text::set_text(const std::string& value)
{
    if (value.empty())
    {
        if (get_text().empty())
            return;
        // Clearing stores an empty managed string, not null, although StoredText reads both the
        // same way.
        m_Text = ScriptRef<MonoString>(mono_string_new_wrapper(""));
        SetVerticesDirty();
        return;
    }
    if (get_text() == value)
        return;
    m_Text = ScriptRef<MonoString>(mono_string_new_wrapper(value.c_str()));
    SetVerticesAndLayoutDirty();
}

// ---- Generation ----

float Text::get_pixelsPerUnit() const
{
    return PixelsPerUnitOn(const_cast<Text*>(this)->get_canvas());
}

// Gives the factor between generator pixels and local units. Without a canvas it is 1. With no
// font or a dynamic one it is the canvas scale factor, since glyphs can be rasterised at the size
// shown. A fixed font has glyphs of one size, so the ratio of sizes is used: a font of size 16
// shown at 32 gives 0.5, and dividing by that doubles the quads.
float Text::PixelsPerUnitOn(Canvas* canvas) const
{
    if (canvas == nullptr)
        return 1.0f;
    const Font font = get_font();
    if (!font || font.get_dynamic())
        return canvas->get_scaleFactor();
    // Guards the division below and keeps the ratio positive; a zero or negative size falls back
    // to 1.
    if (Data().m_FontSize <= 0 || font.get_fontSize() <= 0)
        return 1.0f;
    return static_cast<float>(font.get_fontSize()) / static_cast<float>(Data().m_FontSize);
}

TextGenerationSettings Text::GetGenerationSettings(const Vector2& extents) const
{
    return GenerationSettingsOn(extents, const_cast<Text*>(this)->get_canvas());
}

TextGenerationSettings Text::GenerationSettingsOn(const Vector2& extents, Canvas* canvas) const
{
    TextGenerationSettings settings;
    settings.generationExtents = extents;
    const Font font = get_font();
    // Sizes are passed on only for dynamic fonts; otherwise these three fields keep the defaults
    // of the settings object, and scaling comes from PixelsPerUnitOn.
    if (font && font.get_dynamic())
    {
        settings.fontSize = Data().m_FontSize;
        settings.resizeTextMinSize = Data().m_MinSize;
        settings.resizeTextMaxSize = Data().m_MaxSize;
    }
    settings.textAnchor = Data().get_alignment();
    settings.alignByGeometry = Data().m_AlignByGeometry;
    settings.scaleFactor = PixelsPerUnitOn(canvas);
    settings.color = m_Color;
    settings.font = font;
    settings.pivot = get_rectTransform().get_pivot();
    settings.richText = Data().m_RichText;
    settings.lineSpacing = Data().m_LineSpacing;
    settings.fontStyle = Data().get_fontStyle();
    settings.resizeTextForBestFit = Data().m_BestFit;
    settings.updateBounds = false;
    settings.horizontalOverflow = Data().get_horizontalOverflow();
    settings.verticalOverflow = Data().get_verticalOverflow();
    return settings;
}

// Maps an anchor to a fraction of the rectangle: x runs from 0 at the left to 1 at the right, y
// from 0 at the bottom to 1 at the top. A value outside the enum ends up at the lower left.
Vector2 Text::GetTextAnchorPivot(TextAnchor anchor)
{
    switch (anchor)
    {
    case TextAnchor::UpperLeft:
        return Vector2(0.0f, 1.0f);
    case TextAnchor::UpperCenter:
        return Vector2(0.5f, 1.0f);
    case TextAnchor::UpperRight:
        return Vector2(1.0f, 1.0f);
    case TextAnchor::MiddleLeft:
        return Vector2(0.0f, 0.5f);
    case TextAnchor::MiddleCenter:
        return Vector2(0.5f, 0.5f);
    case TextAnchor::MiddleRight:
        return Vector2(1.0f, 0.5f);
    case TextAnchor::LowerLeft:
        return Vector2(0.0f, 0.0f);
    case TextAnchor::LowerCenter:
        return Vector2(0.5f, 0.0f);
    case TextAnchor::LowerRight:
        return Vector2(1.0f, 0.0f);
    }
    return Vector2(0.0f, 0.0f);
}

void Text::UpdateGeometry()
{
    if (get_font())
        Graphic::UpdateGeometry();
}

void Text::OnPopulateMesh(VertexHelper& toFill)
{
    PopulateMeshFromText(get_text(), toFill);
}

void Text::PopulateMeshFromText(const std::string& text, VertexHelper& toFill)
{
    // Returns before the helper or the callback flag is touched, so whatever the helper held stays
    // as it was.
    if (!get_font())
        return;
    // Populating can make a dynamic font rebuild its texture, which calls back into
    // FontTextureChanged. With the flag set that call returns early, so it cannot invalidate the
    // generator or start another geometry update halfway through. Every exit after this point has
    // to reset it.
    m_DisableFontTextureRebuiltCallback = true;
    const RectTransformRef rt = get_rectTransform();
    const Vector2 extents = rt.get_rect().get_size();
    TextGenerator& generator = get_cachedTextGenerator();
    // The helper is cleared and refilled from this generator below: quads it still borrows
    // from the last run need no copy before the run replaces them.
    toFill.LetGoOf(generator.VertexOwner());
    // Looked up once for the settings, the snapping and the scale below: nothing in between
    // moves the text or its canvases.
    Canvas* canvas = get_canvas();
    generator.Populate(text, GenerationSettingsOn(extents, canvas));

    const Rect inputRect = rt.get_rect();
    const Vector2 anchorPivot = GetTextAnchorPivot(Data().get_alignment());
    // The anchor's point inside the rectangle, in local units. With x from -50 to 50 and y from 0
    // to 20, UpperCenter gives (0, 20). The distance from it to its pixel-adjusted position
    // becomes one shift for the whole text, so glyph spacing is unchanged.
    const Vector2 refPoint(Mathf::Lerp(inputRect.get_xMin(), inputRect.get_xMax(), anchorPivot.x),
                           Mathf::Lerp(inputRect.get_yMin(), inputRect.get_yMax(), anchorPivot.y));
    const Vector2 roundingOffset = PixelAdjustPoint(refPoint, canvas) - refPoint;

    // The generator's vertices are read where it wrote them: the same vertices get_verts would
    // list, without filling that list.
    int generated = 0;
    bool placed = true;
    Vector3 move;
    const ::UI::UIVertex* verts = generator.GetVertexDataUnplaced(generated, placed, move);
    const float unitsPerPixel = 1.0f / PixelsPerUnitOn(canvas);
    // The generator's last quad is never drawn.
    const int vertCount = generated - 4;
    toFill.Clear();
    const bool offset = roundingOffset != Vector2(0.0f, 0.0f);
    // Every whole quad goes over in one pass, each vertex scaled and moved as it would be in
    // the scratch quad; the scratch quad ends up holding the last one, as quad by quad.
    const int quadCount = std::max(vertCount, 0) / 4;
    // Vertices the generator has not placed yet are placed as they are copied, in the same
    // single-precision steps: one pass over them instead of two.
    toFill.AddUIVertexQuads(verts, quadCount, unitsPerPixel, offset ? &roundingOffset : nullptr,
                            placed ? nullptr : &move, generator.VertexOwner());
    // Visits just the last whole quad: for 8 vertices it runs from 4 to 7, and for none it does
    // not run.
    for (int i = std::max(quadCount * 4 - 4, 0); i < vertCount; ++i)
    {
        const ::UI::UIVertex& from = verts[static_cast<size_t>(i)];
        // The low two bits pick the corner, so vertices 4 to 7 fill slots 0 to 3.
        UIVertex& v = m_TempVerts[i & 3];
        v.position = Vector3(from.position[0], from.position[1], from.position[2]);
        // Placing adds the move and flips y, and must come before scaling because the move is in
        // the generator's own pixel units. The rounding shift is already in local units, so it is
        // added after scaling.
        if (!placed)
            v.position = Vector3(v.position.x + move.x, -(v.position.y + move.y), v.position.z + move.z);
        v.normal = Vector3(from.normal[0], from.normal[1], from.normal[2]);
        v.color = Color32(from.color.r, from.color.g, from.color.b, from.color.a);
        v.uv0 = Vector2(from.uv0[0], from.uv0[1]);
        v.uv1 = Vector2(from.uv1[0], from.uv1[1]);
        v.tangent = Vector4(from.tangent[0], from.tangent[1], from.tangent[2], from.tangent[3]);
        v.position = v.position * unitsPerPixel;
        if (offset)
        {
            v.position.x += roundingOffset.x;
            v.position.y += roundingOffset.y;
        }
    }
    m_DisableFontTextureRebuiltCallback = false;
}

// ---- Texture ----

// The font's atlas (its material's main texture) first, so the canvas renderer draws the glyphs
// and reports the atlas as its texture.
Texture2D* Text::get_mainTexture()
{
    const Font font = get_font();
    Material* fontMaterial = font ? font.get_material() : nullptr;
    // A dynamic_cast yields null for a texture of another type as well as for a missing one, so
    // either case falls through to the next source.
    if (auto* atlas = fontMaterial != nullptr ? dynamic_cast<Texture2D*>(fontMaterial->get_mainTexture()) : nullptr)
        return atlas;
    Material* own = static_cast<Material*>(m_MaterialOverride.Get());
    if (auto* texture = own != nullptr ? dynamic_cast<Texture2D*>(own->get_mainTexture()) : nullptr)
        return texture;
    return Graphic::get_mainTexture();
}

void Text::FontTextureChanged()
{
    // A destroyed text can still be notified, so it removes itself from the tracker here and
    // touches nothing else.
    if (IsDestroyed())
    {
        FontUpdateTracker::UntrackText(this);
        return;
    }
    if (m_DisableFontTextureRebuiltCallback)
        return;
    // Done even when the text is inactive, because cached texture coordinates refer to the old
    // atlas layout.
    get_cachedTextGenerator().Invalidate();
    if (!IsActive())
        return;
    // During a rebuild the geometry is refreshed at once, since marking it dirty would ask for a
    // new rebuild while one is already running.
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
        UpdateGeometry();
    else
        SetAllDirty();
}

// ---- Life cycle ----

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    // A disabled text is untracked and hears nothing of atlas changes, so vertices cached before
    // it was disabled may be stale.
    get_cachedTextGenerator().Invalidate();
    FontUpdateTracker::TrackText(this);
}

void Text::OnDisable()
{
    FontUpdateTracker::UntrackText(this);
    MaskableGraphic::OnDisable();
}

// ---- Layout ----

float Text::get_preferredWidth() const
{
    // Zero extents mean the current rectangle does not influence the width. The generator answers
    // in pixels, and the division converts to local units: 200 pixels at a factor of 2 is 100
    // units.
    const TextGenerationSettings settings = GetGenerationSettings(Vector2(0.0f, 0.0f));
    return get_cachedTextGeneratorForLayout().GetPreferredWidth(StoredText(), settings) / get_pixelsPerUnit();
}

float Text::get_preferredHeight() const
{
    // Height depends on where lines wrap, so the current width is passed in; it has to be settled
    // before this result is meaningful. The zero height leaves the vertical size open.
    const TextGenerationSettings settings =
        GetGenerationSettings(Vector2(get_rectTransform().get_rect().get_size().x, 0.0f));
    return get_cachedTextGeneratorForLayout().GetPreferredHeight(StoredText(), settings) / get_pixelsPerUnit();
}

// Describes the class to the managed runtime under the given parent class. Each field name is
// paired with the offset of the C++ member holding its value, so a name and its member must be
// changed together.
MonoClass* Text::Register(MonoClass* maskableGraphic)
{
    ManagedClassBuilder builder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "Text");
    builder.Parent(maskableGraphic).CppType<Text>();
    StoredFields fields(builder);
    fields.Class("m_FontData", FontData::Class(), ORVANE_SCRIPT_FIELD_OFFSET(Text, m_FontData));
    fields.String("m_Text", ORVANE_SCRIPT_FIELD_OFFSET(Text, m_Text));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
