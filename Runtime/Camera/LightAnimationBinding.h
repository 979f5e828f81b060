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

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int) const override {}
    int GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& binding) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;

    // The row of an attribute; -1 when it is none of the twelve.
    int IndexOf(uint32_t attribute) const;

private:
    uint32_t m_Attributes[kAttributeCount];
};

// Made and registered for lights when an animation module is present.
void InitializeLightAnimationBindingInterface();
void CleanupLightAnimationBindingInterface();
