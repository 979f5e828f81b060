/*
 * Gathers the child rectangles a layout group arranges, keeps the totals computed for them and
 * turns alignment and padding into positions. CalculateLayoutInputHorizontal refills the child
 * list, so it has to run before code that walks rectChildren. Totals go in through
 * SetLayoutInputForAxis and come out through the size getters, which is how a parent group can
 * read this one. Axis 0 is horizontal throughout and other values mean vertical.
 */
#include "scripting-api/UI/LayoutGroup.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/ListPool.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace OrvaneEngine::UI
{
// PaddingOnAxis and GetStartOffset read the padding without a null check, so it has to exist from
// construction on.
LayoutGroup::LayoutGroup() : m_Padding(new RectOffset()) {}

RectTransformRef LayoutGroup::rectTransform() const
{
    // Looked up on first use and kept; an empty result is not kept as final, so the next call
    // tries again.
    if (!m_Rect)
        m_Rect = OwnRectTransform(this);
    return m_Rect;
}

void LayoutGroup::CalculateLayoutInputHorizontal()
{
    // Cleared before the early return, so a group without a rectangle ends with no children
    // instead of the previous list.
    m_RectChildren.clear();
    Transform* own = NativeTransform(rectTransform());
    if (own == nullptr)
        return;
    PooledList<MonoObject*> components;
    for (int i = 0; i < own->GetChildrenCount(); ++i)
    {
        // Children with a plain transform, and inactive ones, take no space in the group.
        auto* child = dynamic_cast<::UI::RectTransform*>(&own->GetChild(i));
        if (child == nullptr || !child->GetGameObject().IsActive())
            continue;
        // Disabled ignorers count: a disabled element set to ignore still takes its object out.
        ScriptComponentsOf(child->GetGameObject(), *components);
        // Stays true for a child without an ignorer. With several, one that does not ignore is
        // enough to keep the child: true then false from get_ignoreLayout keeps it, a single true
        // drops it.
        bool takesPart = true;
        for (MonoObject* component : *components)
        {
            auto* ignorer = dynamic_cast<ILayoutIgnorer*>(component);
            if (ignorer == nullptr)
                continue;
            takesPart = !ignorer->get_ignoreLayout();
            if (takesPart)
                break;
        }
        if (takesPart)
            m_RectChildren.push_back(
                RectTransformRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(child))));
    }
}

// Stores without calling SetDirty, so saving results during a layout calculation does not ask for
// another one.
void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis)
{
    (axis == 0 ? m_TotalMinSize.x : m_TotalMinSize.y) = totalMin;
    (axis == 0 ? m_TotalPreferredSize.x : m_TotalPreferredSize.y) = totalPreferred;
    (axis == 0 ? m_TotalFlexibleSize.x : m_TotalFlexibleSize.y) = totalFlexible;
}

float LayoutGroup::PaddingOnAxis(int axis) const
{
    return static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
}

float LayoutGroup::OwnSize(int axis) const
{
    RectTransformRef rect = rectTransform();
    if (!rect)
        return 0.0f;
    const Vector2 size = rect.get_rect().get_size();
    return axis == 0 ? size.x : size.y;
}

// The alignment counts row by row in threes: the remainder picks the column, the quotient the row,
// giving a factor of 0, 0.5 or 1 of the surplus. With own width 200, content 100, left padding 10
// and 20 in total, the surplus is 80; alignment 4 gives 0.5 and an offset of 10 + 40 = 50. Content
// too large makes the surplus negative, so a centred group can start before its edge.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const
{
    const float requiredSpace = requiredSpaceWithoutPadding + PaddingOnAxis(axis);
    const float surplus = OwnSize(axis) - requiredSpace;
    const int alignment = static_cast<int>(m_ChildAlignment);
    const float factor =
        axis == 0 ? static_cast<float>(alignment % 3) * 0.5f : static_cast<float>(alignment / 3) * 0.5f;
    return static_cast<float>(axis == 0 ? m_Padding->left : m_Padding->top) + surplus * factor;
}

void LayoutGroup::SetChildAlongAxis(const RectTransformRef& rect, int axis, float pos, float size)
{
    if (!rect)
        return;
    rect.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransformRef::Edge::Left : RectTransformRef::Edge::Top, pos,
                                       size);
}

bool LayoutGroup::isRootLayoutGroup() const
{
    // Without a rectangle of its own the group also counts as root.
    Transform* own = NativeTransform(rectTransform());
    Transform* parent = own != nullptr ? own->GetParent() : nullptr;
    if (parent == nullptr)
        return true;
    PooledList<MonoObject*> components;
    ScriptComponentsOf(parent->GetGameObject(), *components);
    for (MonoObject* component : *components)
        if (dynamic_cast<ILayoutGroupController*>(component) != nullptr)
            return false;
    return true;
}

void LayoutGroup::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::OnDisable()
{
    // Marks directly because SetDirty does nothing when IsActive is false, and the layout must be
    // redone without this group.
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    if (isRootLayoutGroup())
        SetDirty();
}

void LayoutGroup::OnAfterDeserialize()
{
    // The alignment is stored as a plain integer, so loaded data can hold a number outside the
    // enum; GetStartOffset would turn that into a wrong factor.
    bool repaired =
        StoredRepair::InRange(m_ChildAlignment, TextAnchor::UpperLeft, TextAnchor::LowerRight, TextAnchor::UpperLeft);
    // The comma keeps both assignments under the if, so a replaced padding is also reported.
    if (m_Padding.Get() == nullptr)
        m_Padding = new RectOffset(), repaired = true;
    StoredRepair::Report(repaired, this);
}

void LayoutGroup::AddStoredFields(MonoClass* klass)
{
    // Opens a builder on a class that already exists, so a subclass can add these fields to its
    // own script class.
    ManagedClassBuilder builder(klass);
    StoredFields fields(builder);
    fields.ReceiveLoads<LayoutGroup>();
    fields.Engine("m_Padding", "RectOffset", ORVANE_SCRIPT_FIELD_OFFSET(LayoutGroup, m_Padding));
    fields.Int("m_ChildAlignment", ORVANE_SCRIPT_FIELD_OFFSET(LayoutGroup, m_ChildAlignment));
}

void LayoutGroup::AddMessages(MonoClass* klass)
{
    // A pointer to a virtual method still dispatches virtually, so a subclass override receives
    // the message.
    ManagedClassBuilder(klass).Method<&LayoutGroup::OnTransformChildrenChanged>("OnTransformChildrenChanged");
}
} // namespace OrvaneEngine::UI
