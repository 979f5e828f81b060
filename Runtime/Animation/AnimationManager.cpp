#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"

namespace
{
AnimationManager* gAnimationManager = nullptr;

void LegacyAnimationUpdate()
{
    if (gAnimationManager != nullptr)
        gAnimationManager->Update();
}
} // namespace

void AnimationManager::InitializeClass()
{
    // Set-up may run twice; the existing manager (and the components in its lists) stays.
    if (gAnimationManager == nullptr)
        gAnimationManager = new AnimationManager();
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate = &LegacyAnimationUpdate;
    gPlayerLoopCallbacks.LegacyAnimationUpdate = &LegacyAnimationUpdate;
    InitializeAnimationStateNetworkProvider();
}

void AnimationManager::CleanupClass()
{
    if (gAnimationManager != nullptr)
    {
        gAnimationManager->m_Animations.clear();
        gAnimationManager->m_FixedAnimations.clear();
        delete gAnimationManager;
        gAnimationManager = nullptr;
    }
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate = nullptr;
    gPlayerLoopCallbacks.LegacyAnimationUpdate = nullptr;
    CleanupAnimationStateNetworkProvider();
}

AnimationManager& GetAnimationManager()
{
    return *gAnimationManager;
}

AnimationManager* GetAnimationManagerPtr()
{
    return gAnimationManager;
}

void AnimationManager::Update()
{
    TimeManager* timeManager = GetTimeManagerPtr();
    const double time = timeManager != nullptr ? timeManager->GetCurTime() : 0.0;
    AnimationList& list =
        timeManager != nullptr && timeManager->IsUsingFixedTimeStep() ? m_FixedAnimations : m_Animations;
    // Each component goes back onto the list before it updates: one that leaves or moves to the
    // other list during any update is neither visited twice nor lost.
    AnimationList pending;
    pending.splice_back(list);
    while (!pending.empty())
    {
        ListNode<Animation>* node = pending.begin();
        node->RemoveFromList();
        list.push_back(*node);
        node->GetData()->UpdateAnimation(time);
    }
}
