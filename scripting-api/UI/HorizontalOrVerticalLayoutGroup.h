#pragma once
// HorizontalOrVerticalLayoutGroup: children in one row or column. Along the main axis they
// follow each other with fixed spacing and share the space by minimum, preferred and flexible
// size; across it each is sized to the inner size within its own limits and aligned.
#include "scripting-api/UI/LayoutGroup.h"

namespace OrvaneEngine::UI
{
class HorizontalOrVerticalLayoutGroup : public LayoutGroup
{
public:
    float get_spacing() const { return m_Spacing; }
    void set_spacing(float value) { SetProperty(m_Spacing, value); }
    bool get_childForceExpandWidth() const { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool value) { SetProperty(m_ChildForceExpandWidth, value); }
    bool get_childForceExpandHeight() const { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool value) { SetProperty(m_ChildForceExpandHeight, value); }
    static void AddStoredFields(MonoClass* klass);
    // A stored spacing that is not finite becomes 0.
    void OnAfterDeserialize() override;

protected:
    // The group's own sizes on the axis from its children.
    void CalcAlongAxis(int axis, bool isVertical);
    // Places the children on the axis.
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void ChildSizes(const RectTransformRef& child, int axis, float& min, float& preferred, float& flexible) const;

    float m_Spacing = 0.0f;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
    static MonoClass* Register(MonoClass* parent);
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
    static MonoClass* Register(MonoClass* parent);
};
} // namespace OrvaneEngine::UI
