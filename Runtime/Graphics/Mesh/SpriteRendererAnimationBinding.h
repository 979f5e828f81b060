#pragma once
// An object-reference curve on "m_Sprite" swaps a sprite renderer's sprite; no other path of a
// sprite renderer is animated through this binding.
#include "Runtime/Animation/IAnimation.h"

#include <string>

enum
{
    kSpriteRendererCustomBindingType = 23,
};

class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const OrvaneEngine::Animation::BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const OrvaneEngine::Animation::BoundCurve&, float) const override {}
    void SetPPtrValue(const OrvaneEngine::Animation::BoundCurve& bound, int instanceID) const override;
    int GetPPtrValue(const OrvaneEngine::Animation::BoundCurve& bound) const override;
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                         OrvaneEngine::Animation::GenericBinding& binding) const override;
    // The class ID of the sprite the curve holds.
    int BindValue(Object& target, const OrvaneEngine::Animation::GenericBinding& binding,
                  OrvaneEngine::Animation::BoundCurve& bound) const override;
};

// Installed only when the animation module is present.
void InitializeSpriteRendererAnimationBindingInterface();
void CleanupSpriteRendererAnimationBindingInterface();
