#pragma once
// Float curves named "blendShape.<channel>" drive a skinned mesh renderer's blend-shape weights:
// the channel is matched by the CRC-32 of its name among the mesh's channels.
#include "Runtime/Animation/IAnimation.h"

#include <string>

enum
{
    kBlendShapeCustomBindingType = 20,
};

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound) const override;
    void SetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound, float value) const override;
    void SetPPtrValue(const OrvaneEngine::Animation::BoundCurve&, int) const override {}
    int GetPPtrValue(const OrvaneEngine::Animation::BoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                         OrvaneEngine::Animation::GenericBinding& binding) const override;
    // -1 when the target has no mesh or no channel of that name.
    int BindValue(Object& target, const OrvaneEngine::Animation::GenericBinding& binding,
                  OrvaneEngine::Animation::BoundCurve& bound) const override;
    std::string SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const override;
    // The stored property path of a bound channel; empty when the channel is no longer the mesh's.
    std::string CurveAttributeToSerializedPath(const OrvaneEngine::Animation::BoundCurve& bound) const override;
};

void InitializeBlendShapeAnimationBindingInterface();
void CleanupBlendShapeAnimationBindingInterface();
