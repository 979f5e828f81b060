#pragma once
// Animator: the component that plays controllers and avatars. This is its least form: it can be
// added to a game object and asked to sample a clip, which it declines while it has no
// controller, so the caller falls back to the legacy writes.
#include "Runtime/GameCode/Behaviour.h"

class AnimationClip;

class Animator : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Animator, Behaviour, 95, "Animator")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Animator(MemLabelIdentifier label, ObjectCreationMode mode);

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Nonzero when the animator posed its avatar from the clip; 0 for a legacy clip or an
    // animator without controller.
    int Sample(AnimationClip& clip, float time);

    // The human vocabulary's name lists and the avatar's old field names.
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

void RegisterClass_Animator();
