#pragma once
// LayoutGroup: the base of the components that arrange their child rectangles. It collects the
// children that take part, keeps its own computed sizes per axis (so groups nest), offers the
// placement helpers, and marks the layout for rebuild when its settings, children or size change.
#include "scripting-api/RectOffset.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"
#include "scripting-api/UI/LayoutInterfaces.h"
#include "scripting-api/UI/SetPropertyUtility.h"
#include "scripting-api/UI/TextAnchor.h"
#include "scripting-api/Vector2.h"

#include <vector>

namespace OrvaneEngine::UI
{
class LayoutGroup : public EventSystems::UIBehaviour, public ILayoutElement, public ILayoutGroupController
{
public:
    const ScriptRef<RectOffset>& get_padding() const { return m_Padding; }
    // Offsets compare by identity: a new offset with the same values is still a change.
    void set_padding(const ScriptRef<RectOffset>& value) { SetProperty(m_Padding, value); }
    TextAnchor get_childAlignment() const { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor value) { SetProperty(m_ChildAlignment, value); }

    // Builds the list of children that take part; subclasses call it first.
    void CalculateLayoutInputHorizontal() override;
    float get_minWidth() const override { return GetTotalMinSize(0); }
    float get_preferredWidth() const override { return GetTotalPreferredSize(0); }
    float get_flexibleWidth() const override { return GetTotalFlexibleSize(0); }
    float get_minHeight() const override { return GetTotalMinSize(1); }
    float get_preferredHeight() const override { return GetTotalPreferredSize(1); }
    float get_flexibleHeight() const override { return GetTotalFlexibleSize(1); }
    int get_layoutPriority() const override { return 0; }

    RectTransformRef rectTransform() const;
    const std::vector<RectTransformRef>& rectChildren() const { return m_RectChildren; }
    // No parent, or a parent without any layout group controller (disabled ones count).
    bool isRootLayoutGroup() const;

    void OnEnable() override { SetDirty(); }
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    // A nested group's size is set by its parent's pass, which does not mark again.
    void OnRectTransformDimensionsChange() override;
    virtual void OnTransformChildrenChanged() { SetDirty(); }

    // The messages the base adds to those of UIBehaviour, for the script class of a subclass.
    static void AddMessages(MonoClass* klass);
    // The stored padding and alignment, with the load callbacks.
    static void AddStoredFields(MonoClass* klass);
    void OnBeforeSerialize() {}
    // A missing padding becomes none, an unknown alignment the upper left.
    virtual void OnAfterDeserialize();

protected:
    LayoutGroup();

    float GetTotalMinSize(int axis) const { return axis == 0 ? m_TotalMinSize.x : m_TotalMinSize.y; }
    float GetTotalPreferredSize(int axis) const { return axis == 0 ? m_TotalPreferredSize.x : m_TotalPreferredSize.y; }
    float GetTotalFlexibleSize(int axis) const { return axis == 0 ? m_TotalFlexibleSize.x : m_TotalFlexibleSize.y; }
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    // Position of the first child along the axis from the left or top edge, by childAlignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // From the parent's left edge (axis 0) or top edge (axis 1); a null child is ignored.
    static void SetChildAlongAxis(const RectTransformRef& rect, int axis, float pos, float size);
    float PaddingOnAxis(int axis) const;
    // The group's own width (axis 0) or height.
    float OwnSize(int axis) const;

    template<class T>
    void SetProperty(T& current, const T& value)
    {
        if constexpr (requires { SetPropertyUtility::SetClass(current, value); })
        {
            if (SetPropertyUtility::SetClass(current, value))
                SetDirty();
        }
        else if (SetPropertyUtility::SetStruct(current, value))
            SetDirty();
    }
    // While active, marks the layout of its rectangle for rebuild.
    void SetDirty();

    std::vector<RectTransformRef> m_RectChildren;

private:
    ScriptRef<RectOffset> m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
    mutable RectTransformRef m_Rect;
    Vector2 m_TotalMinSize{0.0f, 0.0f};
    Vector2 m_TotalPreferredSize{0.0f, 0.0f};
    Vector2 m_TotalFlexibleSize{0.0f, 0.0f};
};
} // namespace OrvaneEngine::UI
