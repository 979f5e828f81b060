/*
 * Scales the alpha of a transform's subtree and tells that subtree when a group changes. Setters,
 * loading, reparenting and entering or leaving the manager lead to SendCanvasGroupChanged, which
 * broadcasts kCanvasGroupChanged downwards without the alpha itself. CanvasRenderer pulls the
 * alpha during its sync through CalculateNestedAlpha, which walks from the element up to a stop
 * transform.
 */
#include "Runtime/UI/CanvasGroup.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"

namespace UI
{
ORVANE_IMPLEMENT_OBJECT(CanvasGroup, true)

namespace
{
void CanvasGroupAnnounceCallback(void* receiver, int, MessageData&)
{
    static_cast<CanvasGroup*>(receiver)->SendCanvasGroupChanged();
}
} // namespace

CanvasGroup::CanvasGroup(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Alpha(1.0f), m_Interactable(true), m_BlocksRaycasts(true), m_IgnoreParentGroups(false)
{
}

float ClampUIAlpha(float value)
{
    // Written as a negated test because a comparison with NaN is false: NaN enters this branch,
    // while value <= 0.0f would let it through.
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

void CanvasGroup::SendCanvasGroupChanged()
{
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    MessageData data;
    go->GetComponentTransform().BroadcastMessageAny(kCanvasGroupChanged, data);
}

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    // Stored before the broadcast, so a receiver that reads the group sees the new value; 1.5 is
    // stored as 1.
    m_Alpha = ClampUIAlpha(alpha);
    SendCanvasGroupChanged();
}

void CanvasGroup::SetInteractable(bool flag)
{
    if (flag == m_Interactable)
        return;
    m_Interactable = flag;
    SendCanvasGroupChanged();
}

void CanvasGroup::SetBlocksRaycasts(bool flag)
{
    if (flag == m_BlocksRaycasts)
        return;
    m_BlocksRaycasts = flag;
    SendCanvasGroupChanged();
}

void CanvasGroup::SetIgnoreParentGroups(bool flag)
{
    if (flag == m_IgnoreParentGroups)
        return;
    m_IgnoreParentGroups = flag;
    SendCanvasGroupChanged();
}

void CanvasGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Skips the announcement when both bits of 5 are set: mode 1 gives 1 and announces, mode 7
    // gives 5 and does not.
    if ((mode & 5) != 5)
        SendCanvasGroupChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Transfer writes m_Alpha directly, past the clamp in SetAlpha, so the range is restored here.
    m_Alpha = ClampUIAlpha(m_Alpha);
}

void CanvasGroup::AddToManager()
{
    SendCanvasGroupChanged();
}

void CanvasGroup::RemoveFromManager()
{
    SendCanvasGroupChanged();
}

void CanvasGroup::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformParentChanged, &CanvasGroupAnnounceCallback,
                                               MessageIdentifier::kNoParameter);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChildrenChanged, &CanvasGroupAnnounceCallback,
                                               MessageIdentifier::kNoParameter);
}

float CalculateNestedAlpha(const Transform* transform, const Transform* stop, float parentAlpha)
{
    float a = 1.0f;
    for (const Transform* t = transform; t != nullptr && t != stop; t = t->GetParent())
    {
        Orvane::GameObject* go = t->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        auto* group = static_cast<CanvasGroup*>(go->QueryComponentExactTypeImplementation(CanvasGroup::kClassID));
        // A disabled group neither scales nor stops the walk, even if it ignores its parents.
        if (group == nullptr || !group->GetEnabled())
            continue;
        // Multiplied before the ignore test, so the ignoring group's own alpha counts. With 0.5 on
        // the element, 0.8 on its parent and a parentAlpha of 0.5 the result is 0.2; if the 0.5
        // group ignores its parents, it is 0.5.
        a *= group->GetAlpha();
        if (group->GetIgnoreParentGroups())
            return a;
    }
    return a * parentAlpha;
}

template<class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_Interactable, "m_Interactable");
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(CanvasGroup)
} // namespace UI

void RegisterClass_CanvasGroup()
{
    RegisterInitializeClassCallback(UI::CanvasGroup::kClassID, &UI::CanvasGroup::RegisterClass,
                                    &UI::CanvasGroup::InitializeClass, nullptr, &UI::CanvasGroup::CleanupClass);
}
