/*
 * Works out a scale factor and a reference pixels per unit from the chosen mode and passes them to
 * the root canvas on the same object. OnEnable finds the canvas and applies the values at once,
 * then Update repeats the calculation through Handle. Handle picks one method by render mode and
 * scale mode, and each of these ends in the two setters, which skip values equal to the last ones
 * sent. Disabling sends the neutral values 1 and 100 through the same setters.
 */
#include "scripting-api/UI/CanvasScaler.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/Screen.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <algorithm>

namespace OrvaneEngine::UI
{
namespace
{
// Any base above 1 gives the same result, as long as the logarithm and the power below use the
// same one.
constexpr float kLogBase = 2.0f;

// Keeps a reference resolution set through the property from being a zero divisor in the
// screen-size mode. For example 0 becomes 0.00001 and -0.000001 becomes -0.00001.
float AwayFromZero(float value)
{
    if (value > -0.00001f && value < 0.00001f)
        return value < 0.0f ? -0.00001f : 0.00001f;
    return value;
}
} // namespace

void CanvasScaler::set_scaleFactor(float value)
{
    m_ScaleFactor = std::max(0.01f, value);
}

void CanvasScaler::set_referenceResolution(const Vector2& value)
{
    m_ReferenceResolution = Vector2(AwayFromZero(value.x), AwayFromZero(value.y));
}

void CanvasScaler::OnEnable()
{
    Orvane::GameObject* go = GameObjectOf(this);
    // The only place the canvas is looked up: one added later is not noticed until the scaler is
    // enabled again.
    m_Canvas = go != nullptr ? ScriptRef<Canvas>(GetComponent<Canvas>(*go)) : ScriptRef<Canvas>();
    Handle();
}

void CanvasScaler::OnDisable()
{
    // Going through the setters also returns the remembered values to their starting state, so the
    // next enable writes whatever differs from 1 and 100.
    SetScaleFactor(1.0f);
    SetReferencePixelsPerUnit(100.0f);
}

void CanvasScaler::Handle()
{
    // Nested canvases are left alone; only a root canvas is scaled.
    if (!m_Canvas || NativeOf(m_Canvas.Get()) == nullptr || !m_Canvas->get_isRootCanvas())
        return;
    // World space takes precedence over the scale mode, which is not consulted there.
    if (m_Canvas->get_renderMode() == Canvas::WorldSpace)
    {
        HandleWorldCanvas();
        return;
    }
    switch (m_UiScaleMode)
    {
    case ScaleMode::ConstantPixelSize:
        HandleConstantPixelSize();
        break;
    case ScaleMode::ScaleWithScreenSize:
        HandleScaleWithScreenSize();
        break;
    case ScaleMode::ConstantPhysicalSize:
        HandleConstantPhysicalSize();
        break;
    default:
        break;
    }
}

void CanvasScaler::HandleWorldCanvas()
{
    SetScaleFactor(m_DynamicPixelsPerUnit);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPixelSize()
{
    SetScaleFactor(m_ScaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleScaleWithScreenSize()
{
    const float screenWidth = static_cast<float>(Screen::get_width());
    const float screenHeight = static_cast<float>(Screen::get_height());
    float scaleFactor = 0.0f;
    switch (m_ScreenMatchMode)
    {
    case ScreenMatchMode::BlendWidthHeight:
    {
        // The two ratios are blended as logarithms so that opposite changes cancel. A screen twice
        // the reference width and half its height gives 1 and -1, which at a match of 0.5 blend to
        // 0, a scale of 1; a plain average of 2 and 0.5 would give 1.25. A match of 0 follows the
        // width alone, 1 the height alone.
        const float logWidth = Mathf::Log(screenWidth / m_ReferenceResolution.x, kLogBase);
        const float logHeight = Mathf::Log(screenHeight / m_ReferenceResolution.y, kLogBase);
        const float logWeightedAverage = Mathf::Lerp(logWidth, logHeight, m_MatchWidthOrHeight);
        scaleFactor = Mathf::Pow(kLogBase, logWeightedAverage);
        break;
    }
    case ScreenMatchMode::UseSmallerScale:
        // The smaller ratio keeps the whole reference area on screen: 1600x600 against 800x600
        // gives 2 and 1, so the scale is 1.
        scaleFactor = std::min(screenWidth / m_ReferenceResolution.x, screenHeight / m_ReferenceResolution.y);
        break;
    case ScreenMatchMode::UseLargerScale:
        // The larger ratio makes the reference area at least cover the screen; the same sizes give
        // 2, and part of its height falls outside.
        scaleFactor = std::max(screenWidth / m_ReferenceResolution.x, screenHeight / m_ReferenceResolution.y);
        break;
    default:
        break;
    }
    SetScaleFactor(scaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPhysicalSize()
{
    float dpi = Screen::get_dpi();
    // A screen density of 0 cannot be used for scaling, so the fallback stands in for it.
    if (dpi == 0.0f)
        dpi = m_FallbackScreenDPI;
    // How many of the chosen unit make one inch.
    float unitFactor = 1.0f;
    switch (m_PhysicalUnit)
    {
    case Unit::Centimeters:
        unitFactor = 2.54f;
        break;
    case Unit::Millimeters:
        unitFactor = 25.4f;
        break;
    case Unit::Inches:
        unitFactor = 1.0f;
        break;
    case Unit::Points:
        unitFactor = 72.0f;
        break;
    case Unit::Picas:
        unitFactor = 6.0f;
        break;
    default:
        break;
    }
    // At 96 dpi in points the scale is 96 / 72 = 1.333 pixels per point, so 72 points cover 96
    // pixels, one inch. With a stored 100 and a sprite density of 96, the reference pixels per
    // unit become 100 * 72 / 96 = 75.
    SetScaleFactor(dpi / unitFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * unitFactor / m_DefaultSpriteDPI);
}

void CanvasScaler::SetScaleFactor(float scaleFactor)
{
    // Compared with the last value sent, not with the canvas's own, so a scale set directly on the
    // canvas stays until the computed one changes.
    if (scaleFactor == m_PrevScaleFactor)
        return;
    if (m_Canvas && NativeOf(m_Canvas.Get()) != nullptr)
        m_Canvas->set_scaleFactor(scaleFactor);
    m_PrevScaleFactor = scaleFactor;
}

void CanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit)
{
    if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit)
        return;
    if (m_Canvas && NativeOf(m_Canvas.Get()) != nullptr)
        m_Canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
    m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}

void CanvasScaler::OnAfterDeserialize()
{
    bool repaired = StoredRepair::InRange(m_UiScaleMode, ScaleMode::ConstantPixelSize, ScaleMode::ConstantPhysicalSize,
                                          ScaleMode::ConstantPixelSize);
    // The repair call stands before "|| repaired" here and below: the other way round, one earlier
    // repair would short-circuit the rest and leave bad values in place.
    repaired = StoredRepair::InRange(m_ScreenMatchMode, ScreenMatchMode::BlendWidthHeight,
                                     ScreenMatchMode::UseLargerScale, ScreenMatchMode::BlendWidthHeight) ||
               repaired;
    repaired = StoredRepair::InRange(m_PhysicalUnit, Unit::Centimeters, Unit::Picas, Unit::Points) || repaired;
    const std::pair<float*, float> numbers[] = {
        {&m_ReferencePixelsPerUnit, 100.0f}, {&m_ScaleFactor, 1.0f},       {&m_MatchWidthOrHeight, 0.0f},
        {&m_FallbackScreenDPI, 96.0f},       {&m_DefaultSpriteDPI, 96.0f}, {&m_DynamicPixelsPerUnit, 1.0f},
    };
    for (const auto& [number, fallback] : numbers)
        repaired = StoredRepair::Finite(*number, fallback) || repaired;
    repaired = StoredRepair::Finite(m_ReferenceResolution, Vector2(800.0f, 600.0f)) || repaired;
    StoredRepair::Report(repaired, this);
}

MonoClass* CanvasScaler::Register(MonoClass* parent)
{
    ManagedClassBuilder builder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "CanvasScaler");
    builder.Parent(parent).CppType<CanvasScaler>().Method<&CanvasScaler::Update>("Update");
    // Only settings are registered as stored fields; the canvas reference and the last sent values
    // are rebuilt at run time. The enums go in as Int, which relies on their int underlying type.
    StoredFields fields(builder);
    fields.ReceiveLoads<CanvasScaler>();
    fields.Int("m_UiScaleMode", ORVANE_SCRIPT_FIELD_OFFSET(CanvasScaler, m_UiScaleMode));
    fields.Float("m_ReferencePixelsPerUnit", ORVANE_SCRIPT_FIELD_OFFSET(CanvasScaler, m_ReferencePixelsPerUnit));
    fields.Float("m_ScaleFactor", ORVANE_SCRIPT_FIELD_OFFSET(CanvasScaler, m_ScaleFactor));
    fields.EngineValue("m_ReferenceResolution", "Vector2",
                       ORVANE_SCRIPT_FIELD_OFFSET(CanvasScaler, m_ReferenceResolution));
    fields.Int("m_ScreenMatchMode", ORVANE_SCRIPT_FIELD_OFFSET(CanvasScaler, m_ScreenMatchMode));
    fields.Float("m_MatchWidthOrHeight", ORVANE_SCRIPT_FIELD_OFFSET(CanvasScaler, m_MatchWidthOrHeight));
    fields.Int("m_PhysicalUnit", ORVANE_SCRIPT_FIELD_OFFSET(CanvasScaler, m_PhysicalUnit));
    fields.Float("m_FallbackScreenDPI", ORVANE_SCRIPT_FIELD_OFFSET(CanvasScaler, m_FallbackScreenDPI));
    fields.Float("m_DefaultSpriteDPI", ORVANE_SCRIPT_FIELD_OFFSET(CanvasScaler, m_DefaultSpriteDPI));
    fields.Float("m_DynamicPixelsPerUnit", ORVANE_SCRIPT_FIELD_OFFSET(CanvasScaler, m_DynamicPixelsPerUnit));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
