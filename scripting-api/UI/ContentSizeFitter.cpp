/*
 * Implements two components that size their own rectangle at different times. ContentSizeFitter
 * only marks its layout for rebuild when something changes, and does the sizing when the layout
 * pass calls its SetLayout methods. AspectRatioFitter sizes at once through UpdateRect and uses
 * the rebuild queue only when it is disabled. Both look up their rectangle on first use and keep
 * it, and both repair stored values after loading.
 */
#include "scripting-api/UI/ContentSizeFitter.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/LayoutUtility.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/SetPropertyUtility.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace OrvaneEngine::UI
{
// ---- ContentSizeFitter ----

RectTransformRef ContentSizeFitter::rectTransform() const
{
    if (!m_Rect)
        m_Rect = OwnRectTransform(this);
    return m_Rect;
}

void ContentSizeFitter::set_horizontalFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_HorizontalFit, value))
        SetDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_VerticalFit, value))
        SetDirty();
}

void ContentSizeFitter::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// Marks the rebuild directly, because SetDirty would drop it when IsActive is already false. The
// layout has to settle again without this fitter.
void ContentSizeFitter::OnDisable()
{
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// Axis 0 is horizontal and 1 vertical. KeepSize returns before the rectangle is touched, so a size
// set by hand or by another component stays.
void ContentSizeFitter::HandleSelfFittingAlongAxis(int axis)
{
    const FitMode fitting = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    if (fitting == FitMode::KeepSize)
        return;
    RectTransformRef rect = rectTransform();
    if (!rect)
        return;
    // Anything other than FitMinimum counts as FitPreferred here, so this relies on the mode being
    // one of the three known values.
    const float size = fitting == FitMode::FitMinimum ? LayoutUtility::GetMinSize(rect, axis)
                                                      : LayoutUtility::GetPreferredSize(rect, axis);
    // The cast needs the Axis enum to number its members the way this code numbers its axes.
    rect.SetSizeWithCurrentAnchors(static_cast<RectTransformRef::Axis>(axis), size);
}

void ContentSizeFitter::OnAfterDeserialize()
{
    bool repaired = StoredRepair::InRange(m_HorizontalFit, FitMode::KeepSize, FitMode::FitPreferred, FitMode::KeepSize);
    // The check stands before the || so that it runs even when the first field was already
    // repaired; the other way round, a bad vertical mode would be left in place.
    repaired =
        StoredRepair::InRange(m_VerticalFit, FitMode::KeepSize, FitMode::FitPreferred, FitMode::KeepSize) || repaired;
    StoredRepair::Report(repaired, this);
}

MonoClass* ContentSizeFitter::Register(MonoClass* parent)
{
    ManagedClassBuilder builder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI",
                                "ContentSizeFitter");
    builder.Parent(parent).CppType<ContentSizeFitter>();
    StoredFields fields(builder);
    fields.ReceiveLoads<ContentSizeFitter>();
    // The modes can be stored as ints because the enum's underlying type is int.
    fields.Int("m_HorizontalFit", ORVANE_SCRIPT_FIELD_OFFSET(ContentSizeFitter, m_HorizontalFit));
    fields.Int("m_VerticalFit", ORVANE_SCRIPT_FIELD_OFFSET(ContentSizeFitter, m_VerticalFit));
    return builder.Get();
}

// ---- AspectRatioFitter ----

RectTransformRef AspectRatioFitter::rectTransform() const
{
    if (!m_Rect)
        m_Rect = OwnRectTransform(this);
    return m_Rect;
}

void AspectRatioFitter::set_aspectMode(AspectMode value)
{
    if (SetPropertyUtility::SetStruct(m_AspectMode, value))
        SetDirty();
}

void AspectRatioFitter::set_aspectRatio(float value)
{
    if (SetPropertyUtility::SetStruct(m_AspectRatio, value))
        SetDirty();
}

void AspectRatioFitter::SetDirty()
{
    if (!IsActive())
        return;
    UpdateRect();
}

void AspectRatioFitter::OnDisable()
{
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// Without a parent rectangle the size is zero, and GetSizeDeltaToProduceSize then returns the
// wanted size unchanged.
Vector2 AspectRatioFitter::GetParentSize() const
{
    RectTransformRef parent = RectTransformRef::From(rectTransform().get_parent());
    return parent ? parent.get_rect().get_size() : Vector2(0.0f, 0.0f);
}

// A size delta is what is added to the span between the anchors. With a parent 200 wide and
// anchors at 0 and 1, a width of 150 needs 150 - 200 = -50; with both anchors at one point the
// delta is the size itself.
float AspectRatioFitter::GetSizeDeltaToProduceSize(float size, int axis) const
{
    RectTransformRef rect = rectTransform();
    const Vector2 parent = GetParentSize();
    const Vector2 anchorMin = rect.get_anchorMin();
    const Vector2 anchorMax = rect.get_anchorMax();
    return axis == 0 ? size - parent.x * (anchorMax.x - anchorMin.x) : size - parent.y * (anchorMax.y - anchorMin.y);
}

void AspectRatioFitter::UpdateRect()
{
    if (!IsActive() || m_UpdatingRect)
        return;
    RectTransformRef rect = rectTransform();
    if (!rect)
        return;
    m_UpdatingRect = true;
    // Clears the flag on every way out, exceptions included; a flag left set would turn off all
    // later updates.
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_UpdatingRect};
    switch (m_AspectMode)
    {
    case AspectMode::WidthDrivesHeight:
        // With a ratio of 1.5, a width of 300 gives a height of 200.
        rect.SetSizeWithCurrentAnchors(RectTransformRef::Axis::Vertical, rect.get_rect().get_width() / m_AspectRatio);
        break;
    case AspectMode::HeightDrivesWidth:
        rect.SetSizeWithCurrentAnchors(RectTransformRef::Axis::Horizontal,
                                       rect.get_rect().get_height() * m_AspectRatio);
        break;
    case AspectMode::FitInsideParent:
    case AspectMode::CoverParent:
    {
        // The anchors are stretched over the parent first, because GetSizeDeltaToProduceSize reads
        // them back below. The axis whose delta stays 0 then takes the parent's full size.
        rect.set_anchorMin(Vector2(0.0f, 0.0f));
        rect.set_anchorMax(Vector2(1.0f, 1.0f));
        rect.set_anchoredPosition(Vector2(0.0f, 0.0f));
        Vector2 sizeDelta(0.0f, 0.0f);
        const Vector2 parent = GetParentSize();
        // Parent 400 by 200, ratio 1: 200 * 1 < 400 is true. FitInsideParent takes the else
        // branch, where x gets 200 - 400 = -200 and the result is 200 by 200. CoverParent takes
        // the first branch, where y gets 400 - 200 = 200 and the result is 400 by 400.
        if ((parent.y * m_AspectRatio < parent.x) != (m_AspectMode == AspectMode::FitInsideParent))
            sizeDelta.y = GetSizeDeltaToProduceSize(parent.x / m_AspectRatio, 1);
        else
            sizeDelta.x = GetSizeDeltaToProduceSize(parent.y * m_AspectRatio, 0);
        rect.set_sizeDelta(sizeDelta);
        break;
    }
    default:
        break;
    }
}

void AspectRatioFitter::OnAfterDeserialize()
{
    bool repaired =
        StoredRepair::InRange(m_AspectMode, AspectMode::NoAspect, AspectMode::CoverParent, AspectMode::NoAspect);
    repaired = StoredRepair::Finite(m_AspectRatio, 1.0f) || repaired;
    StoredRepair::Report(repaired, this);
}

MonoClass* AspectRatioFitter::Register(MonoClass* parent)
{
    ManagedClassBuilder builder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI",
                                "AspectRatioFitter");
    builder.Parent(parent).CppType<AspectRatioFitter>();
    StoredFields fields(builder);
    fields.ReceiveLoads<AspectRatioFitter>();
    fields.Int("m_AspectMode", ORVANE_SCRIPT_FIELD_OFFSET(AspectRatioFitter, m_AspectMode));
    fields.Float("m_AspectRatio", ORVANE_SCRIPT_FIELD_OFFSET(AspectRatioFitter, m_AspectRatio));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
