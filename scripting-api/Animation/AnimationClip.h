#pragma once
// Motion and AnimationClip (script side): engine assets. A clip made by a script has no curves
// until the script sets some (on a legacy clip); events cross as AnimationEvent objects.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Bounds.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Vector3.h"

#include <optional>
#include <string>
#include <vector>

class AnimationClip;
class Motion;
struct MonoArray;
struct MonoObject;
struct MonoString;

namespace OrvaneEngine
{
class AnimationCurve;
class AnimationEvent;

class Motion : public Object
{
public:
    ::Motion& NativeMotion() const;
    float get_averageDuration() const;
    float get_apparentSpeed() const;
    bool get_isLooping() const;
    bool get_legacy() const;
    bool get_isHumanMotion() const;
    bool get_isAnimatorMotion() const;
    // showWarning: a motion that cannot be retargeted logs why.
    bool ValidateIfRetargetable(bool showWarning) const;
    Vector3 get_averageSpeed() const;
    void INTERNAL_get_averageSpeed(Vector3& value) const;
    float get_averageAngularSpeed() const;
};

class AnimationClip : public Motion
{
public:
    // The wrapper of a native clip (null for null).
    static AnimationClip* From(::AnimationClip* native);
    // A new native clip tied to a new script object.
    static ScriptRef<AnimationClip> Create();
    // The script constructor's half: a new native clip tied to the script object `self`.
    static void Internal_CreateAnimationClip(Object* self);
    // The script's SampleAnimation as it calls it, with the game object's wrapper.
    static void Internal_SampleAnimation(Object* self, Object* gameObject, float time);
    ::AnimationClip& Native() const;

    float get_length() const;
    float get_startTime() const;
    float get_stopTime() const;
    float get_frameRate() const;
    void set_frameRate(float value) const;
    int get_wrapMode() const;
    void set_wrapMode(int value) const;
    void set_legacy(bool value) const;
    bool get_humanMotion() const;
    Bounds get_localBounds() const;
    void INTERNAL_get_localBounds(Bounds& value) const;
    void set_localBounds(const Bounds& value) const;
    // Poses the game object as the clip does at that time, with the clip's own wrap mode; a null
    // or destroyed game object raises the null-reference error.
    void SampleAnimation(const GameObjectRef& gameObject, float time) const;
    // `classID` stands for the script's type object; a null curve removes the curve.
    void SetCurve(const std::string& relativePath, int classID, const std::string& propertyName,
                  const AnimationCurve* curve) const;
    // The script's SetCurve: `type` is the script's type object (null raises the null-reference
    // error); a script class without its script asset logs "The script class couldn't be found"
    // and sets nothing.
    static void Internal_SetCurve(Object* self, MonoString* relativePath, MonoObject* type, MonoString* propertyName,
                                  AnimationCurve* curve);
    void ClearCurves() const;
    void EnsureQuaternionContinuity() const;
    // A null event raises the null-reference error.
    void AddEvent(const AnimationEvent* evt) const;
    std::vector<ScriptRef<AnimationEvent>> get_events() const;
    void set_events(const std::vector<ScriptRef<AnimationEvent>>& events) const;
    // The script's forms of the two: a new array of new events; an array whose every element is
    // an event (a null array or element raises the null-reference error, and nothing changes).
    MonoArray* GetEventsInternal() const;
    void SetEventsInternal(MonoArray* events) const;

    static void Register();
};
} // namespace OrvaneEngine
