// The per-animator evaluation steps the frame runs on job workers, and the main-thread
// operations that reuse the same records.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"

void Animator::EvaluateAlone(bool, bool) {}

int Animator::Sample(AnimationClip& clip, float)
{
    // A legacy clip is the Animation component's; without a controller there is nothing to pose.
    if (clip.IsLegacy() || GetRuntimeAnimatorController() == nullptr)
        return 0;
    return 0;
}
