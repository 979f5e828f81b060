/*
 * Gives scripts their motion and animation clip classes by forwarding each call to the engine
 * object behind the script wrapper. A call first resolves that native object, raising the
 * null-reference error when there is none, and then reads or changes it, so the wrapper itself
 * holds no clip data. Curves, bounds and events are converted between script and native form on
 * the way through. Register ties these methods to the names under which script code calls them,
 * and the static entry points take the script object as a plain first argument and check it
 * themselves.
 */
#include "scripting-api/Animation/AnimationClip.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/Animation/AnimationEvent.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"

#include <cmath>

namespace OrvaneEngine
{
::Motion& Motion::NativeMotion() const
{
    // The lookup runs on every call and nothing is cached, so a motion destroyed between two calls
    // raises instead of leaving a stale reference.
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

bool Motion::get_isAnimatorMotion() const
{
    return NativeMotion().IsAnimatorMotion();
}

bool Motion::ValidateIfRetargetable(bool showWarning) const
{
    return NativeMotion().ValidateIfRetargetable(showWarning);
}

Vector3 Motion::get_averageSpeed() const
{
    return ToScript(NativeMotion().GetAverageSpeed());
}

// The result goes out through a reference, and this is the form that Register binds;
// get_averageSpeed is the by-value form for C++ callers.
void Motion::INTERNAL_get_averageSpeed(Vector3& value) const
{
    value = get_averageSpeed();
}

float Motion::get_averageAngularSpeed() const
{
    return NativeMotion().GetAverageAngularSpeed();
}

AnimationClip* AnimationClip::From(::AnimationClip* native)
{
    return native != nullptr ? static_cast<AnimationClip*>(::Scripting::ScriptingWrapperFor(native)) : nullptr;
}

// Does from C++ what a script's constructor does: makes a bare wrapper first, then has
// Internal_CreateAnimationClip give it a native clip. Returns null when no wrapper could be made.
ScriptRef<AnimationClip> AnimationClip::Create()
{
    auto* wrapper = static_cast<Object*>(MonoInstantiateScriptingWrapperForClassID(::AnimationClip::kClassID));
    if (wrapper == nullptr)
        return nullptr;
    // The reference is taken before the native clip is made, so the wrapper is already held while
    // the engine calls below run.
    const ScriptRef<AnimationClip> clip(static_cast<AnimationClip*>(wrapper));
    Internal_CreateAnimationClip(wrapper);
    return clip;
}

// Expects a wrapper that has no native clip yet. The order is produce, connect, awake: the clip is
// already tied to its script object by the time AwakeFromLoad runs.
void AnimationClip::Internal_CreateAnimationClip(Object* self)
{
    if (self == nullptr)
        ObjectRefBase::RaiseNullReference();
    auto* native = static_cast<::AnimationClip*>(
        ::Object::Produce(::AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    ::Scripting::ConnectScriptingWrapperToObject(self, native);
    // The flag tells the engine that the clip was created from code, not loaded from an asset.
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Only self is checked here; a null game object is passed on inside the GameObjectRef and is
// caught by SampleAnimation.
void AnimationClip::Internal_SampleAnimation(Object* self, Object* gameObject, float time)
{
    if (self == nullptr)
        ObjectRefBase::RaiseNullReference();
    static_cast<const AnimationClip*>(self)->SampleAnimation(GameObjectRef(gameObject), time);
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
    // The start and stop times are the two ends of one native range: first here, second in
    // get_stopTime.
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

void AnimationClip::INTERNAL_get_localBounds(Bounds& value) const
{
    value = get_localBounds();
}

// Also bound directly as the script's INTERNAL_set_localBounds, since it already takes its value
// by reference; the getter needs a separate form for that.
void AnimationClip::set_localBounds(const Bounds& value) const
{
    Native().SetBounds(ToNative(value));
}

void AnimationClip::SampleAnimation(const GameObjectRef& gameObject, float time) const
{
    ::AnimationClip& clip = Native();
    // A script can hand any object's wrapper here: only a game object's is one.
    ::Object& object = ObjectRefBase::NativeObjectOrRaise(gameObject.GetWrapper());
    // This check is what makes the static_cast to GameObject at the end valid. A live object of
    // another class, such as a component, gets the same error as a null one.
    if (!object.IsDerivedFrom(Orvane::GameObject::kClassID))
        ObjectRefBase::RaiseNullReference();
    // NaN and both infinities stop here with a warning and the object's pose is left alone. The
    // object checks come first, so a bad game object raises whatever the time is.
    if (!std::isfinite(time))
    {
        DebugStringToFile("AnimationClip.SampleAnimation: a time that is not finite was refused.", 0, "", __LINE__,
                          kLogModeScriptWarning, clip.GetInstanceID());
        return;
    }
    ::SampleAnimation(static_cast<Orvane::GameObject&>(object), clip, time, clip.GetWrapMode());
}

void AnimationClip::SetCurve(const std::string& relativePath, int classID, const std::string& propertyName,
                             const AnimationCurve* curve) const
{
    ::AnimationClip& clip = Native();
    // A null curve stays a null pointer down to the engine, where it means removing the curve. An
    // existing curve whose native half is gone raises in NativeCurve before the clip is touched.
    const AnimationCurveTpl<float>* native = curve != nullptr ? &curve->NativeCurve() : nullptr;
    // The script reference is empty in this overload, so a curve on a script component's own field
    // has to go through Internal_SetCurve, which looks the script up.
    clip.SetCurve(relativePath, classID, PPtr<MonoScript>(), propertyName, native, true, true);
}

// Turns the script's type object into the class ID and, for script components, the script asset
// that the engine needs to identify the curve's target. All checks come before the single SetCurve
// call at the end, so a failure leaves the clip's curves as they were.
void AnimationClip::Internal_SetCurve(Object* self, MonoString* relativePath, MonoObject* type,
                                      MonoString* propertyName, AnimationCurve* curve)
{
    if (self == nullptr)
        ObjectRefBase::RaiseNullReference();
    ::AnimationClip& clip = static_cast<const AnimationClip*>(self)->Native();
    if (type == nullptr)
        ObjectRefBase::RaiseNullReference();
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(type);
    // A type with no scripting class gets -1 and still goes on to the engine call.
    const int classID = klass != nullptr ? ::Scripting::GetClassIDFromScriptingClass(klass) : -1;
    PPtr<MonoScript> script;
    // Script components share this one class ID, so the ID alone cannot say which script is meant;
    // the script asset found from the class does.
    if (classID == kClassMonoBehaviour)
    {
        MonoScript* found = GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(klass);
        if (found == nullptr)
        {
            ErrorStringObject("The script class couldn't be found", clip.GetInstanceID());
            return;
        }
        script = PPtr<MonoScript>(found);
    }
    const AnimationCurveTpl<float>* native = curve != nullptr ? &curve->NativeCurve() : nullptr;
    // Null strings cross as empty ones, so neither the path nor the property name raises when a
    // script passes null.
    clip.SetCurve(relativePath != nullptr ? relativePath->text : std::string(), classID, script,
                  propertyName != nullptr ? propertyName->text : std::string(), native, true, true);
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
    // The event is copied into a native one, so later changes to the script object do not reach
    // the clip.
    AnimationEventFromMono(evt->value, native);
    clip.AddRuntimeEvent(native);
}

// Each call builds new script objects from the clip's events. Editing one changes nothing in the
// clip until the list is handed back through set_events.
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
    // The whole list is converted before the clip is touched. If the third of five elements is
    // null, the error leaves the clip with its old events, not with the first two new ones.
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        if (!events[i])
            ObjectRefBase::RaiseNullReference();
        AnimationEventFromMono(events[i]->value, natives[i]);
    }
    clip.SetRuntimeEvents(natives);
}

// The raw pointers in objects own nothing; the events vector keeps the new objects referenced
// until the script array has been filled, so it must outlive that call.
MonoArray* AnimationClip::GetEventsInternal() const
{
    const std::vector<ScriptRef<AnimationEvent>> events = get_events();
    std::vector<ScriptingObjectPtr> objects;
    objects.reserve(events.size());
    for (const ScriptRef<AnimationEvent>& event : events)
        objects.push_back(event.Get());
    return ::Scripting::CreateScriptingArrayFromScriptingObjects(objects.data(), static_cast<int>(objects.size()),
                                                                 EngineClass("AnimationEvent"));
}

void AnimationClip::SetEventsInternal(MonoArray* events) const
{
    // Called only for its check: a clip without a native object raises before the array is looked
    // at.
    Native();
    if (events == nullptr)
        ObjectRefBase::RaiseNullReference();
    const uintptr_t count = events->holdsReferences ? events->length : 0;
    // The data pointer is read only when there is at least one element to take from it.
    auto* const* slots = count > 0 ? reinterpret_cast<MonoObject* const*>(events->data.get()) : nullptr;
    std::vector<ScriptRef<AnimationEvent>> list;
    list.reserve(count);
    // From gives null for a null slot and also for an object of another class, so set_events
    // raises the same error for both and the clip keeps its events.
    for (uintptr_t i = 0; i < count; ++i)
        list.emplace_back(AnimationEvent::From(slots[i]));
    set_events(list);
}

void AnimationClip::Register()
{
    // Motion has to be declared before AnimationClip, which looks it up by name as its parent.
    EngineClassBuilder("OrvaneEngine", "Motion").Parent(EngineClass("Object")).CppType<Motion>();
    EngineClassBuilder("OrvaneEngine", "AnimationClip").Parent(EngineClass("Motion")).Sealed().CppType<AnimationClip>();
    FaceCalls("OrvaneEngine.Motion")
        .Bind<&Motion::INTERNAL_get_averageSpeed>("INTERNAL_get_averageSpeed")
        .Bind<&Motion::get_averageDuration>("get_averageDuration")
        .Bind<&Motion::get_averageAngularSpeed>("get_averageAngularSpeed")
        .Bind<&Motion::get_apparentSpeed>("get_apparentSpeed")
        .Bind<&Motion::get_isLooping>("get_isLooping")
        .Bind<&Motion::get_legacy>("get_legacy")
        .Bind<&Motion::get_isHumanMotion>("get_isHumanMotion")
        .Bind<&Motion::get_isAnimatorMotion>("get_isAnimatorMotion")
        .Bind<&Motion::ValidateIfRetargetable>("ValidateIfRetargetable");
    // Entries added with Static receive the script object as their first parameter, while Bind
    // entries are member functions called on it. The names in quotes are what script code asks for
    // and can differ from the C++ names, as with Internal_SampleAnimation, so renaming a method
    // must leave its string alone.
    FaceCalls("OrvaneEngine.AnimationClip")
        .Static<&AnimationClip::Internal_CreateAnimationClip>("Internal_CreateAnimationClip")
        .Static<&AnimationClip::Internal_SampleAnimation>("SampleAnimation")
        .Bind<&AnimationClip::get_length>("get_length")
        .Bind<&AnimationClip::get_startTime>("get_startTime")
        .Bind<&AnimationClip::get_stopTime>("get_stopTime")
        .Bind<&AnimationClip::get_frameRate>("get_frameRate")
        .Bind<&AnimationClip::set_frameRate>("set_frameRate")
        .Static<&AnimationClip::Internal_SetCurve>("SetCurve")
        .Bind<&AnimationClip::EnsureQuaternionContinuity>("INTERNAL_CALL_EnsureQuaternionContinuity")
        .Bind<&AnimationClip::ClearCurves>("INTERNAL_CALL_ClearCurves")
        .Bind<&AnimationClip::get_wrapMode>("get_wrapMode")
        .Bind<&AnimationClip::set_wrapMode>("set_wrapMode")
        .Bind<&AnimationClip::INTERNAL_get_localBounds>("INTERNAL_get_localBounds")
        .Bind<&AnimationClip::set_localBounds>("INTERNAL_set_localBounds")
        .Bind<&Motion::get_legacy>("get_legacy")
        .Bind<&AnimationClip::set_legacy>("set_legacy")
        .Bind<&AnimationClip::get_humanMotion>("get_humanMotion")
        .Bind<&AnimationClip::AddEvent>("AddEventInternal")
        .Bind<&AnimationClip::GetEventsInternal>("GetEventsInternal")
        .Bind<&AnimationClip::SetEventsInternal>("SetEventsInternal");
}
} // namespace OrvaneEngine
