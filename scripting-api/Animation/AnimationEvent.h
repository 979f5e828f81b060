#pragma once
// AnimationEvent (script side): a function call placed at a time of a clip, with its one
// argument of each kind. The engine converts its own events to this object field by field when
// they cross to scripts, and back when a script adds or sets them.
#include "Runtime/Scripting/AnimationScriptingClasses.h"
#include "scripting-api/Animation/AnimatorInfo.h"

#include <string>

namespace OrvaneEngine
{
class AnimationState;
struct Object;

class AnimationEvent : public ScriptAnimationEventObject
{
public:
    // Empty (not null) strings, source none.
    AnimationEvent();

    float get_time() const { return value.time; }
    void set_time(float time) { value.time = time; }
    std::string get_functionName() const;
    void set_functionName(const std::string& name);
    std::string get_stringParameter() const;
    void set_stringParameter(const std::string& parameter);
    std::string get_data() const { return get_stringParameter(); }
    void set_data(const std::string& parameter) { set_stringParameter(parameter); }
    Object* get_objectReferenceParameter() const;
    void set_objectReferenceParameter(Object* object);
    float get_floatParameter() const { return value.floatParameter; }
    void set_floatParameter(float parameter) { value.floatParameter = parameter; }
    int get_intParameter() const { return value.intParameter; }
    void set_intParameter(int parameter) { value.intParameter = parameter; }
    int get_messageOptions() const { return value.messageOptions; }
    void set_messageOptions(int options) { value.messageOptions = options; }
    bool get_isFiredByLegacy() const { return value.source == 1; }
    bool get_isFiredByAnimator() const { return value.source == 2; }
    // Each logs an error when the event came from the other source, and answers anyway.
    AnimationState* get_animationState() const;
    AnimatorStateInfo get_animatorStateInfo() const;
    AnimatorClipInfo get_animatorClipInfo() const;
    int GetHash() const;

    // The event of a script object of this class; null for null or another class.
    static AnimationEvent* From(ScriptingObjectPtr object);
    static void Register();
};
} // namespace OrvaneEngine
