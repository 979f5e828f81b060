#include "scripting-api/Animation/AnimationClip.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/Animation/AnimationEvent.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"

namespace OrvaneEngine
{
::Motion& Motion::NativeMotion() const
{
    return static_cast<::Motion&>(ObjectRefBase::NativeObjectOrRaise(this));
}

float Motion::get_averageDuration() const
{
    return NativeMotion().GetAverageDuration();
}

float Motion::get_apparentSpeed() const
{
    return NativeMotion().GetApparentSpeed();
}

bool Motion::get_isLooping() const
{
    return NativeMotion().IsLooping();
}

bool Motion::get_legacy() const
{
    return NativeMotion().IsLegacy();
}

bool Motion::get_isHumanMotion() const
{
    return NativeMotion().IsHumanMotion();
}

Vector3 Motion::get_averageSpeed() const
{
    return ToScript(NativeMotion().GetAverageSpeed());
}

float Motion::get_averageAngularSpeed() const
{
    return NativeMotion().GetAverageAngularSpeed();
}

AnimationClip* AnimationClip::From(::AnimationClip* native)
{
    return native != nullptr ? static_cast<AnimationClip*>(::Scripting::ScriptingWrapperFor(native)) : nullptr;
}

ScriptRef<AnimationClip> AnimationClip::Create()
{
    auto* native = static_cast<::AnimationClip*>(
        ::Object::Produce(::AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return ScriptRef<AnimationClip>(From(native));
}

::AnimationClip& AnimationClip::Native() const
{
    return static_cast<::AnimationClip&>(ObjectRefBase::NativeObjectOrRaise(this));
}

float AnimationClip::get_length() const
{
    return Native().GetLength();
}

float AnimationClip::get_startTime() const
{
    return Native().GetRange().first;
}

float AnimationClip::get_stopTime() const
{
    return Native().GetRange().second;
}

float AnimationClip::get_frameRate() const
{
    return Native().GetSampleRate();
}

void AnimationClip::set_frameRate(float value) const
{
    Native().SetSampleRate(value);
}

int AnimationClip::get_wrapMode() const
{
    return Native().GetWrapMode();
}

void AnimationClip::set_wrapMode(int value) const
{
    Native().SetWrapMode(value);
}

void AnimationClip::set_legacy(bool value) const
{
    Native().SetLegacy(value);
}

bool AnimationClip::get_humanMotion() const
{
    return Native().IsHumanMotion();
}

Bounds AnimationClip::get_localBounds() const
{
    return ToScript(Native().GetBounds());
}

void AnimationClip::set_localBounds(const Bounds& value) const
{
    Native().SetBounds(ToNative(value));
}

void AnimationClip::SampleAnimation(const GameObjectRef& gameObject, float time) const
{
    ::AnimationClip& clip = Native();
    auto& go = static_cast<Orvane::GameObject&>(ObjectRefBase::NativeObjectOrRaise(gameObject.GetWrapper()));
    ::SampleAnimation(go, clip, time, clip.GetWrapMode());
}

void AnimationClip::SetCurve(const std::string& relativePath, int classID, const std::string& propertyName,
                             const AnimationCurve* curve) const
{
    ::AnimationClip& clip = Native();
    const AnimationCurveTpl<float>* native = curve != nullptr ? &curve->NativeCurve() : nullptr;
    clip.SetCurve(relativePath, classID, PPtr<MonoScript>(), propertyName, native, true, true);
}

void AnimationClip::ClearCurves() const
{
    Native().ClearCurves();
}

void AnimationClip::EnsureQuaternionContinuity() const
{
    Native().EnsureQuaternionContinuity();
}

void AnimationClip::AddEvent(const AnimationEvent* evt) const
{
    ::AnimationClip& clip = Native();
    if (evt == nullptr)
        ObjectRefBase::RaiseNullReference();
    ::AnimationEvent native;
    AnimationEventFromMono(evt->value, native);
    clip.AddRuntimeEvent(native);
}

std::vector<ScriptRef<AnimationEvent>> AnimationClip::get_events() const
{
    std::vector<ScriptRef<AnimationEvent>> events;
    for (const ::AnimationEvent& native : Native().GetEvents())
    {
        ScriptRef<AnimationEvent> event = Scripting::New<AnimationEvent>();
        AnimationEventToMono(native, event->value);
        events.push_back(event);
    }
    return events;
}

void AnimationClip::set_events(const std::vector<ScriptRef<AnimationEvent>>& events) const
{
    ::AnimationClip& clip = Native();
    ::AnimationClip::Events natives(events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        if (!events[i])
            ObjectRefBase::RaiseNullReference();
        AnimationEventFromMono(events[i]->value, natives[i]);
    }
    clip.SetRuntimeEvents(natives);
}

void AnimationClip::Register()
{
    EngineClassBuilder("OrvaneEngine", "Motion").Parent(EngineClass("Object")).CppType<Motion>();
    EngineClassBuilder("OrvaneEngine", "AnimationClip").Parent(EngineClass("Motion")).Sealed().CppType<AnimationClip>();
}
} // namespace OrvaneEngine
