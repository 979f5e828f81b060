#pragma once
// ContentSizeFitter: sizes its own rectangle, per axis, to the minimum or preferred size the
// participants on its object report. It acts in the control pass, before any group on the
// same object.
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"
#include "scripting-api/UI/LayoutInterfaces.h"

namespace OrvaneEngine::UI
{
class ContentSizeFitter : public EventSystems::UIBehaviour, public ILayoutSelfController
{
public:
    enum class FitMode : int
    {
        KeepSize = 0,
        FitMinimum = 1,
        FitPreferred = 2,
    };

    // Unknown fit modes keep the size.
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();

    FitMode get_horizontalFit() const { return m_HorizontalFit; }
    void set_horizontalFit(FitMode value);
    FitMode get_verticalFit() const { return m_VerticalFit; }
    void set_verticalFit(FitMode value);

    void SetLayoutHorizontal() override { HandleSelfFittingAlongAxis(0); }
    void SetLayoutVertical() override { HandleSelfFittingAlongAxis(1); }

    void OnEnable() override { SetDirty(); }
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }

    static MonoClass* Register(MonoClass* parent);

protected:
    void SetDirty();

private:
    RectTransformRef rectTransform() const;
    void HandleSelfFittingAlongAxis(int axis);

    FitMode m_HorizontalFit = FitMode::KeepSize;
    FitMode m_VerticalFit = FitMode::KeepSize;
    mutable RectTransformRef m_Rect;
};

// AspectRatioFitter: keeps its rectangle at a width-to-height ratio, deriving one side from the
// other or fitting inside or covering its parent. It acts at once when enabled, changed or
// resized, not in the layout passes.
class AspectRatioFitter : public EventSystems::UIBehaviour, public ILayoutSelfController
{
public:
    enum class AspectMode : int
    {
        NoAspect = 0,
        WidthDrivesHeight = 1,
        HeightDrivesWidth = 2,
        FitInsideParent = 3,
        CoverParent = 4,
    };

    // An unknown mode is none, a ratio that is not finite 1.
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();

    AspectMode get_aspectMode() const { return m_AspectMode; }
    void set_aspectMode(AspectMode value);
    float get_aspectRatio() const { return m_AspectRatio; }
    void set_aspectRatio(float value);

    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}

    void OnEnable() override { SetDirty(); }
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { UpdateRect(); }

    static MonoClass* Register(MonoClass* parent);

protected:
    void SetDirty();

private:
    RectTransformRef rectTransform() const;
    void UpdateRect();
    Vector2 GetParentSize() const;
    float GetSizeDeltaToProduceSize(float size, int axis) const;

    AspectMode m_AspectMode = AspectMode::NoAspect;
    float m_AspectRatio = 1.0f;
    mutable RectTransformRef m_Rect;
    // Set while the fitter sizes its rectangle: the size change it causes comes back as a
    // notification, which must not size it again (a NaN size never compares equal).
    bool m_UpdatingRect = false;
};
} // namespace OrvaneEngine::UI
