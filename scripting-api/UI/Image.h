#pragma once
// Image: a sprite drawn stretched over the rectangle, nine-sliced, tiled or partly filled. It
// reports the sprite's size to layout, can size its rectangle to the sprite, and can refuse
// pointer hits over pixels more transparent than a threshold. Every drawing and size question
// reads overrideSprite (the override while it is set, else the sprite), which selectables swap.
#include "scripting-api/ICanvasRaycastFilter.h"
#include "scripting-api/UI/LayoutInterfaces.h"
#include "scripting-api/UI/MaskableGraphic.h"
#include "scripting-api/Vector4.h"

namespace OrvaneEngine
{
class Sprite;
}

namespace OrvaneEngine::UI
{
class Image : public MaskableGraphic, public ILayoutElement, public ICanvasRaycastFilter
{
public:
    enum Type : int
    {
        Stretch = 0,
        NineSlice = 1,
        Tile = 2,
        Fill = 3,
    };
    // fillOrigin per method: horizontal 0 left, 1 right; vertical 0 bottom, 1 top; radial 90 the
    // pivot corner 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right; radial 180 the middle
    // of edge 0 bottom, 1 left, 2 top, 3 right; radial 360 the start 0 bottom, 1 right, 2 top,
    // 3 left.
    enum FillMethod : int
    {
        FillHorizontal = 0,
        FillVertical = 1,
        FillRadial90 = 2,
        FillRadial180 = 3,
        FillRadial360 = 4,
    };

    Image();

    // Null once the engine sprite is destroyed.
    Sprite* get_sprite() const;
    void set_sprite(Sprite* value);
    Sprite* get_overrideSprite() const;
    void set_overrideSprite(Sprite* value);
    int get_type() const { return m_Type; }
    void set_type(int value);
    bool get_preserveAspect() const { return m_PreserveAspect; }
    void set_preserveAspect(bool value);
    bool get_fillCenter() const { return m_FillCenter; }
    void set_fillCenter(bool value);
    int get_fillMethod() const { return m_FillMethod; }
    // A change also resets fillOrigin to 0.
    void set_fillMethod(int value);
    float get_fillAmount() const { return m_FillAmount; }
    // Clamped to 0..1.
    void set_fillAmount(float value);
    bool get_fillClockwise() const { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    int get_fillOrigin() const { return m_FillOrigin; }
    void set_fillOrigin(int value);
    float get_eventAlphaThreshold() const { return m_EventAlphaThreshold; }
    void set_eventAlphaThreshold(float value) { m_EventAlphaThreshold = value; }

    // The sprite's texture; else the material's main texture; else the shared white texture.
    Texture2D* get_mainTexture() override;
    bool get_hasBorder() const;
    // The sprite's pixels per unit over the canvas's reference pixels per unit (100 each when
    // missing).
    float get_pixelsPerUnit() const;

    // ---- Layout ----
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() const override { return 0.0f; }
    float get_preferredWidth() const override;
    float get_flexibleWidth() const override { return -1.0f; }
    float get_minHeight() const override { return 0.0f; }
    float get_preferredHeight() const override;
    float get_flexibleHeight() const override { return -1.0f; }
    int get_layoutPriority() const override { return 0; }

    // The sprite's pixel size in units, anchors collapsed to anchorMin.
    void SetNativeSize() override;
    void OnPopulateMesh(VertexHelper& vh) override;
    using Graphic::OnPopulateMesh;
    void OnBeforeSerialize() {}
    // Repairs loaded colours, types, fill methods, origins and amounts (an amount that is not a
    // number becomes 1); marks nothing dirty.
    void OnAfterDeserialize();

    // The alpha hit test: a hit where the sprite's alpha reaches eventAlphaThreshold.
    bool IsRaycastLocationValid(const Vector2& screenPoint, const MonoObject* eventCamera) override;

    // The borders of an axis scaled down together when the rectangle is smaller than both.
    static Vector4 GetAdjustedBorders(Vector4 border, const Rect& rect);

    static MonoClass* Register(MonoClass* maskableGraphic);
    // As a loader writes them, unchecked.
    void SetStoredForTests(int type, int fillMethod, int fillOrigin, float fillAmount)
    {
        m_Type = type, m_FillMethod = fillMethod, m_FillOrigin = fillOrigin, m_FillAmount = fillAmount;
    }

private:
    // The drawn area as (left, bottom, right, top).
    Vector4 GetDrawingDimensions(bool shouldPreserveAspect);
    void GenerateSimpleSprite(VertexHelper& vh, bool preserveAspect);
    void GenerateSlicedSprite(VertexHelper& vh);
    void GenerateTiledSprite(VertexHelper& vh);
    void GenerateFilledSprite(VertexHelper& vh, bool preserveAspect);
    Vector2 MapCoordinate(Vector2 local, const Rect& rect);

    ScriptRef<Sprite> m_Sprite;
    ScriptRef<Sprite> m_OverrideSprite;
    int m_Type = Stretch;
    bool m_PreserveAspect = false;
    bool m_FillCenter = true;
    int m_FillMethod = FillRadial360;
    float m_FillAmount = 1.0f;
    bool m_FillClockwise = true;
    int m_FillOrigin = 0;
    float m_EventAlphaThreshold = 1.0f;
    // The too-many-tiles warning is given once per image.
    bool m_TileLimitWarned = false;
};
} // namespace OrvaneEngine::UI
