/*
 * Copies the enabled flag, weight and time of an Animation component's states to and from a plain
 * array, pairing entry and state by index alone. Sender and receiver therefore have to hold their
 * states in the same order for the values to land on the right ones. Both directions limit the
 * caller's count to the states that exist once the component has built them. One heap-allocated
 * provider is installed behind the interface accessors at initialisation and deleted at cleanup.
 */
#include "Runtime/Animation/AnimationStateNetworkProvider.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Received counts never reach past the component's states.
int ClampedCount(Animation& animation, int count)
{
    // Building comes first, since the size read below is the upper bound for every index the
    // callers use.
    animation.BuildAnimationStatesIfNeeded();
    // With 3 states a count of 5 becomes 3 and a count of -1 becomes 0, which makes the callers'
    // loops do nothing.
    return std::clamp(count, 0, int(animation.GetStates().size()));
}
} // namespace

int AnimationStateNetworkProvider::GetNetworkAnimationStateCount(Animation& animation)
{
    animation.BuildAnimationStatesIfNeeded();
    return int(animation.GetStates().size());
}

void AnimationStateNetworkProvider::GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* states,
                                                             int count)
{
    count = ClampedCount(animation, count);
    for (int i = 0; i < count; ++i)
    {
        const AnimationState& state = *animation.GetStates()[size_t(i)];
        states[i].enabled = state.GetEnabled();
        states[i].weight = state.GetWeight();
        states[i].time = float(state.GetTime());
    }
}

void AnimationStateNetworkProvider::SetNetworkAnimationState(Animation& animation,
                                                             const AnimationStateForNetwork* states, int count)
{
    count = ClampedCount(animation, count);
    for (int i = 0; i < count; ++i)
    {
        AnimationState& state = *animation.GetStates()[size_t(i)];
        // Infinities are refused as well as NaN. The whole entry is skipped, its enabled flag
        // included, while the entries after it are still applied.
        if (!std::isfinite(states[i].weight) || !std::isfinite(states[i].time))
        {
            ErrorStringObject("Received animation state has a weight or time that is not a number.",
                              animation.GetInstanceID());
            continue;
        }
        state.SetEnabled(states[i].enabled);
        state.SetWeight(states[i].weight);
        state.SetTime(states[i].time);
    }
}

void InitializeAnimationStateNetworkProvider()
{
    // A provider that is already installed is kept, so a repeated call neither leaks nor replaces
    // it.
    if (GetIAnimationStateNetworkProvider() == nullptr)
        SetIAnimationStateNetworkProvider(new AnimationStateNetworkProvider());
}

void CleanupAnimationStateNetworkProvider()
{
    delete GetIAnimationStateNetworkProvider();
    // Clearing the pointer keeps the accessor from returning the deleted object and lets a later
    // initialisation install a new one.
    SetIAnimationStateNetworkProvider(nullptr);
}
