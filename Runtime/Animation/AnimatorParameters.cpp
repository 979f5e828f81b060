// Parameters, layers and state queries of the animator: thin forwards to the controller
// playables of its evaluated graph, which hold the storage. Writers reach every controller
// playable and OR their codes; readers ask the first.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"

bool Animator::CollectControllerPlayables()
{
    if (m_Playable == nullptr)
        return false;
    if (m_ControllerPlayables.empty())
        if (AnimatorControllerCollector collect = GetAnimatorControllerCollector())
            collect(*m_Playable, m_ControllerPlayables);
    return !m_ControllerPlayables.empty();
}

IAnimatorControllerAccess* Animator::FirstControllerPlayable()
{
    return CollectControllerPlayables() ? m_ControllerPlayables[0] : nullptr;
}

IAnimatorControllerAccess* Animator::FirstControllerPlayable() const
{
    return m_ControllerPlayables.empty() ? nullptr : m_ControllerPlayables[0];
}
