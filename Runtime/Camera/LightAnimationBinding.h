#pragma once
// The animation module's view of a light: twelve float properties by path ("m_Color.r",
// "m_Intensity", ...), each bound by the CRC-32 of its path and written through the light's
// setters, so an animated light changes exactly as one changed by a script.
#include "Runtime/Animation/IAnimation.h"

#include <cstdint>

class LightPropertyBinding : public IAnimationBinding
{
public:
    enum
    {
        kAttributeCount = 12,
        kCustomBindingType = 25
    };
    LightPropertyBinding();

    float GetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound) const override;
    void SetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound, float value) const override;
    void SetPPtrValue(const OrvaneEngine::Animation::BoundCurve&, int) const override {}
    int GetPPtrValue(const OrvaneEngine::Animation::BoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                         OrvaneEngine::Animation::GenericBinding& binding) const override;
    int BindValue(Object& target, const OrvaneEngine::Animation::GenericBinding& binding,
                  OrvaneEngine::Animation::BoundCurve& bound) const override;

    // The row of an attribute; -1 when it is none of the twelve.
    int IndexOf(uint32_t attribute) const;

private:
    uint32_t m_Attributes[kAttributeCount];
};

// Made and registered for lights when an animation module is present.
void InitializeLightAnimationBindingInterface();
void CleanupLightAnimationBindingInterface();
