/*
 * Lets an animation curve switch a script component on and off by exposing its enabled flag as a
 * float. One binding object is created and handed to the animation module at initialisation;
 * GenerateBinding then accepts the attribute, and the get and set calls convert between float and
 * bool on the bound curve's target object.
 */
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"

#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Scripting/MonoBehaviour.h"

#include <memory>

namespace
{
// Owns the binding; the animation module gets only the raw pointer.
std::unique_ptr<MonoBehaviourPropertyBinding> s_MonoBehaviourBinding;
}

float MonoBehaviourPropertyBinding::GetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound) const
{
    return static_cast<MonoBehaviour*>(bound.targetObject)->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound, float value) const
{
    // Curves interpolate: anything near zero counts as off.
    static_cast<MonoBehaviour*>(bound.targetObject)->SetEnabled(value > 0.001f || value < -0.001f);
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                   OrvaneEngine::Animation::GenericBinding&) const
{
    // An object-reference curve of the same name is refused, since the flag is driven as a number.
    return attribute == "m_Enabled" && !isPPtrCurve;
}

int MonoBehaviourPropertyBinding::BindValue(Object&, const OrvaneEngine::Animation::GenericBinding&,
                                            OrvaneEngine::Animation::BoundCurve&) const
{
    return kBindFloatToBool;
}

void InitializeMonoBehaviourAnimationBindingInterface()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr)
        return;
    s_MonoBehaviourBinding = std::make_unique<MonoBehaviourPropertyBinding>();
    animation->RegisterIAnimationBinding(kClassMonoBehaviour, kMonoBehaviourCustomBindingType,
                                         s_MonoBehaviourBinding.get());
}

void CleanupMonoBehaviourAnimationBindingInterface()
{
    s_MonoBehaviourBinding.reset();
}

MonoBehaviourPropertyBinding* GetMonoBehaviourAnimationBindingForTests()
{
    return s_MonoBehaviourBinding.get();
}
