#pragma once
// AnimationManager: the legacy Animation components that should update, in a frame list and a
// fixed-step list. Both player-loop phases run Update; the time manager's fixed-step state
// decides which list it walks.
#include "Runtime/Utilities/LinkedList.h"

class Animation;

class AnimationManager
{
public:
    using AnimationList = List<Animation>;

    static void InitializeClass();
    static void CleanupClass();

    void Update();
    AnimationList& GetFrameList() { return m_Animations; }
    AnimationList& GetFixedList() { return m_FixedAnimations; }

private:
    AnimationList m_Animations;
    AnimationList m_FixedAnimations;
};

AnimationManager& GetAnimationManager();
AnimationManager* GetAnimationManagerPtr();
