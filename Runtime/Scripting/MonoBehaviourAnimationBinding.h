#pragma once
// The one native property of script components that animation curves drive: "m_Enabled".
// Registered with the animation module (class MonoBehaviour, custom binding type 24) while
// that module is present; animated script fields take the module's generic path instead.
#include "Runtime/Animation/IAnimation.h"

class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound) const override;
    void SetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound, float value) const override;
    void SetPPtrValue(const OrvaneEngine::Animation::BoundCurve&, int) const override {}
    int GetPPtrValue(const OrvaneEngine::Animation::BoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                         OrvaneEngine::Animation::GenericBinding& binding) const override;
    int BindValue(Object& target, const OrvaneEngine::Animation::GenericBinding& binding,
                  OrvaneEngine::Animation::BoundCurve& bound) const override;
};

enum : int
{
    kMonoBehaviourCustomBindingType = 24,
};

void InitializeMonoBehaviourAnimationBindingInterface();
void CleanupMonoBehaviourAnimationBindingInterface();
// The registered binding; null without the animation module.
MonoBehaviourPropertyBinding* GetMonoBehaviourAnimationBindingForTests();
