#pragma once
// One entry of a controller's clip overrides: where the controller plays the original clip,
// the override clip plays instead (when it resolves to an object).
#include "Runtime/BaseClasses/PPtr.h"

class AnimationClip;

struct AnimationClipOverride
{
    static const char* GetTypeString() { return "AnimationClipOverride"; }
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};
