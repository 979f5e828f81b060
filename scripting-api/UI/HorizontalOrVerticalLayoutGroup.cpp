/*
 * Lays children out in a single row or column, with one shared implementation for both directions.
 * CalcAlongAxis adds up the children's sizes along the group's direction and takes the largest
 * across it, then stores the totals as the group's own layout input. SetChildrenAlongAxis later
 * compares those totals with the size the group really got and shares out the room, so the input
 * pass for an axis has to come before its placement pass.
 */
#include "scripting-api/UI/HorizontalOrVerticalLayoutGroup.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/UI/LayoutUtility.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <algorithm>

namespace OrvaneEngine::UI
{
void HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransformRef& child, int axis, float& min, float& preferred,
                                                 float& flexible) const
{
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
    // Force expand makes a child with no flexible size take one share, while a child asking for 3
    // keeps 3. Both passes read sizes through here, so the shares handed out match the total.
    if (axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight)
        flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical)
{
    const float combinedPadding = PaddingOnAxis(axis);
    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0.0f;
    // True when the axis runs across the group: width for a vertical group, height for a
    // horizontal one.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    for (const RectTransformRef& child : m_RectChildren)
    {
        float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
        ChildSizes(child, axis, min, preferred, flexible);
        if (alongOtherAxis)
        {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        }
        else
        {
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
    }
    if (!alongOtherAxis && !m_RectChildren.empty())
    {
        // The loop added a spacing after every child, including the last. Padding 10, spacing 5
        // and minimums 30 and 40 give 90, then 85.
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Keeps preferred from falling below minimum, so the interpolation in SetChildrenAlongAxis
    // divides by a positive range whenever the two differ.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical)
{
    const float size = OwnSize(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    if (alongOtherAxis)
    {
        const float innerSize = size - PaddingOnAxis(axis);
        for (const RectTransformRef& child : m_RectChildren)
        {
            float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
            ChildSizes(child, axis, min, preferred, flexible);
            // With size 200 and padding 20, a child of minimum 50 and preferred 100 gets 100, or
            // the full 180 if it is flexible. A minimum above 180 wins and overflows the padding.
            const float requiredSpace = Mathf::Clamp(innerSize, min, flexible > 0.0f ? size : preferred);
            const float startOffset = GetStartOffset(axis, requiredSpace);
            SetChildAlongAxis(child, axis, startOffset, requiredSpace);
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? get_padding()->left : get_padding()->top);
    // Alignment matters only when room is left over and no child will absorb it; otherwise the
    // children start at the padding. The preferred total includes the padding, which is taken out
    // to get the size of the block.
    if (GetTotalFlexibleSize(axis) == 0.0f && GetTotalPreferredSize(axis) < size)
        pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - PaddingOnAxis(axis));
    float minMaxLerp = 0.0f;
    // The test avoids dividing by zero. Size 150 between totals of 100 and 200 gives 0.5, so a
    // child of 40 to 80 becomes 60.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp =
            Mathf::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    float itemFlexibleMultiplier = 0.0f;
    // Room beyond the preferred total is split per flexible unit: 300 against 200 with a flexible
    // total of 2 gives 50 for each unit.
    if (size > GetTotalPreferredSize(axis) && GetTotalFlexibleSize(axis) > 0.0f)
        itemFlexibleMultiplier = (size - GetTotalPreferredSize(axis)) / GetTotalFlexibleSize(axis);
    for (const RectTransformRef& child : m_RectChildren)
    {
        float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
        ChildSizes(child, axis, min, preferred, flexible);
        const float childSize = Mathf::Lerp(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
        SetChildAlongAxis(child, axis, pos, childSize);
        pos += childSize + m_Spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    // Width runs across a vertical group, so the widest child decides it.
    CalcAlongAxis(0, true);
}

void HorizontalOrVerticalLayoutGroup::OnAfterDeserialize()
{
    LayoutGroup::OnAfterDeserialize();
    // Spacing feeds the running position, so one value that is not finite would spread to every
    // later child.
    StoredRepair::Report(StoredRepair::Finite(m_Spacing, 0.0f), this);
}

void HorizontalOrVerticalLayoutGroup::AddStoredFields(MonoClass* klass)
{
    ManagedClassBuilder builder(klass);
    StoredFields fields(builder);
    fields.Float("m_Spacing", ORVANE_SCRIPT_FIELD_OFFSET(HorizontalOrVerticalLayoutGroup, m_Spacing));
    fields.Bool("m_ChildForceExpandWidth",
                ORVANE_SCRIPT_FIELD_OFFSET(HorizontalOrVerticalLayoutGroup, m_ChildForceExpandWidth));
    fields.Bool("m_ChildForceExpandHeight",
                ORVANE_SCRIPT_FIELD_OFFSET(HorizontalOrVerticalLayoutGroup, m_ChildForceExpandHeight));
}

MonoClass* HorizontalLayoutGroup::Register(MonoClass* parent)
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI",
                               "HorizontalLayoutGroup")
        .Parent(parent)
        .CppType<HorizontalLayoutGroup>();
}

MonoClass* VerticalLayoutGroup::Register(MonoClass* parent)
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI",
                               "VerticalLayoutGroup")
        .Parent(parent)
        .CppType<VerticalLayoutGroup>();
}
} // namespace OrvaneEngine::UI
