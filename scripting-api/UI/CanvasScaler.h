#pragma once
// CanvasScaler: sets its root canvas's scale factor and reference pixels per unit every frame,
// at a constant pixel size, scaled with the screen against a reference resolution, or at a
// constant physical size from the screen's dots per inch; on a world-space canvas the scale
// for dynamically generated pixels. It writes the canvas only when a value changes.
#include "scripting-api/Canvas.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"
#include "scripting-api/Vector2.h"

namespace OrvaneEngine::UI
{
class CanvasScaler : public EventSystems::UIBehaviour
{
public:
    enum class ScaleMode : int
    {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2,
    };
    enum class ScreenMatchMode : int
    {
        BlendWidthHeight = 0,
        UseSmallerScale = 1,
        UseLargerScale = 2,
    };
    enum class Unit : int
    {
        Centimeters = 0,
        Millimeters = 1,
        Inches = 2,
        Points = 3,
        Picas = 4,
    };

    // Unknown modes and units take their defaults, numbers that are not finite too.
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();

    ScaleMode get_uiScaleMode() const { return m_UiScaleMode; }
    void set_uiScaleMode(ScaleMode value) { m_UiScaleMode = value; }
    float get_referencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
    float get_scaleFactor() const { return m_ScaleFactor; }
    // Stores at least 0.01.
    void set_scaleFactor(float value);
    Vector2 get_referenceResolution() const { return m_ReferenceResolution; }
    // A component strictly within 0.00001 of 0 stores 0.00001 with its sign (0 counts positive).
    void set_referenceResolution(const Vector2& value);
    ScreenMatchMode get_screenMatchMode() const { return m_ScreenMatchMode; }
    void set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }
    float get_matchWidthOrHeight() const { return m_MatchWidthOrHeight; }
    void set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
    Unit get_physicalUnit() const { return m_PhysicalUnit; }
    void set_physicalUnit(Unit value) { m_PhysicalUnit = value; }
    float get_fallbackScreenDPI() const { return m_FallbackScreenDPI; }
    void set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
    float get_defaultSpriteDPI() const { return m_DefaultSpriteDPI; }
    void set_defaultSpriteDPI(float value) { m_DefaultSpriteDPI = value; }
    float get_dynamicPixelsPerUnit() const { return m_DynamicPixelsPerUnit; }
    void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() { Handle(); }

    static MonoClass* Register(MonoClass* parent);

protected:
    virtual void Handle();
    virtual void HandleWorldCanvas();
    virtual void HandleConstantPixelSize();
    virtual void HandleScaleWithScreenSize();
    virtual void HandleConstantPhysicalSize();
    void SetScaleFactor(float scaleFactor);
    void SetReferencePixelsPerUnit(float referencePixelsPerUnit);

private:
    ScaleMode m_UiScaleMode = ScaleMode::ConstantPixelSize;
    float m_ReferencePixelsPerUnit = 100.0f;
    float m_ScaleFactor = 1.0f;
    Vector2 m_ReferenceResolution{800.0f, 600.0f};
    ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::BlendWidthHeight;
    float m_MatchWidthOrHeight = 0.0f;
    Unit m_PhysicalUnit = Unit::Points;
    float m_FallbackScreenDPI = 96.0f;
    float m_DefaultSpriteDPI = 96.0f;
    float m_DynamicPixelsPerUnit = 1.0f;

    // The canvas is a script object of its own: held, and checked for destruction before use.
    ScriptRef<Canvas> m_Canvas;
    float m_PrevScaleFactor = 1.0f;
    float m_PrevReferencePixelsPerUnit = 100.0f;
};
} // namespace OrvaneEngine::UI
