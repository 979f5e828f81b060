#pragma once
// A recording fake of the animation module's interface: keeps every registration.
#include "Runtime/Animation/IAnimation.h"

#include <vector>

class RecordingAnimation : public IAnimation
{
public:
    struct Registration
    {
        int classID;
        int customBindingType;
        IAnimationBinding* binding;
    };
    void RegisterIAnimationBinding(int classID, int customBindingType, IAnimationBinding* binding) override
    {
        registrations.push_back({classID, customBindingType, binding});
    }
    std::vector<Registration> registrations;
};
