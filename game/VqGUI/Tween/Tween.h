// The GUI kit's tweens: a value carried from one number to another over some seconds, or an
// object's local x moved to a target, on an ease curve. A tween lives as a component on the
// object it works on, so it stops with the object (nothing more is called once the object is
// destroyed or its behaviours are stopped) and pauses while the object is inactive. A value
// tween hands each value to a method of the object's scripts, named in its arguments; at the
// end a second named method is called. Tweens are stopped by their name on an object.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GameObjectRef.h"

#include <string>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Tween
{
// Ease curves by number: 13 is the ease-out sine the GUI uses; an unknown number eases linearly.
enum EaseType : int
{
    kEaseLinear = 0,
    kEaseOutSine = 13,
};
// The eased fraction of a linear fraction t in 0..1.
float Ease(int easeType, float t);

// The named arguments of a tween.
struct TweenArgs
{
    std::string name;
    float from = 0.0f; // value tweens; a move starts where the object is
    float to = 0.0f;
    float time = 1.0f; // seconds of frame time; 0 or less, or not finite: the end at once
    int easeType = kEaseLinear;
    std::string onUpdate;   // takes each value (a float)
    std::string onComplete; // called with no value once the end is reached
};

class TweenRunner : public OrvaneEngine::MonoBehaviour
{
public:
    enum class Kind
    {
        Value,
        MoveLocalX,
    };

    void Update();
    void OnDestroy();
    // An object destroyed while inactive gets no OnDestroy; the list must not keep it either.
    ~TweenRunner() override;
    // One frame of the tween; NaN or negative steps count as none.
    void Step(float deltaTime);

    const std::string& GetName() const { return m_Args.name; }
    bool IsFinished() const { return m_Finished; }
    void Setup(Kind kind, const TweenArgs& args);
    void Stop();

    static MonoClass* Register(MonoImage* image);

private:
    // False when the object can no longer take a call (destroyed or stopped by a handler).
    bool Send(const std::string& method, bool withValue, float value, bool& warned);
    bool StillRunning() const;

    Kind m_Kind = Kind::Value;
    TweenArgs m_Args;
    float m_Elapsed = 0.0f;
    bool m_Finished = false;
    bool m_WarnedUpdate = false;
    bool m_WarnedComplete = false;
};

// Each starts a new tween on the object and returns it; null (logged) for a dead object or a
// value that is not finite.
TweenRunner* ValueTo(const OrvaneEngine::GameObjectRef& target, const TweenArgs& args);
// args.from is not used: the move starts at the object's local x.
TweenRunner* MoveLocalXTo(const OrvaneEngine::GameObjectRef& target, const TweenArgs& args);
// Every running tween of that name on the object; others go on.
void StopByName(const OrvaneEngine::GameObjectRef& target, const std::string& name);
// The running tweens on the object.
int CountRunning(const OrvaneEngine::GameObjectRef& target);
// The same tweens, in start order.
std::vector<TweenRunner*> RunningOn(const OrvaneEngine::GameObjectRef& target);
} // namespace VqGUI::Tween
