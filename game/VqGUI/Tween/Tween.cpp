/*
 * Runs each tween as a component added to the object it animates. Start rejects bad input and
 * Setup enters the runner in a shared list; Update then calls Step, which moves the object or
 * sends a value. At the end value the end message goes out and Stop requests the component's
 * destruction. A runner leaves the list only when destroyed, so walks over the list skip those
 * already finished.
 */
#include "game/VqGUI/Tween/Tween.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/SendMessageValue.h"
#include "scripting-api/TransformRef.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace VqGUI::Tween
{
using OrvaneEngine::GameObjectRef;

namespace
{
// The tweens alive now, so a stop by name finds them without a component search.
std::vector<TweenRunner*>& Running()
{
    static std::vector<TweenRunner*> running;
    return running;
}

GameObjectRef ObjectOf(TweenRunner* runner)
{
    return OrvaneEngine::BehaviourRef(runner).get_gameObject();
}

TweenRunner* Start(const GameObjectRef& target, TweenRunner::Kind kind, const TweenArgs& args)
{
    if (!target)
    {
        OrvaneEngine::Debug::LogWarning("Tween \"" + args.name + "\" not started: the object is gone");
        return nullptr;
    }
    // Only the values are checked here; a non-finite duration is accepted, and Step then jumps
    // straight to the end.
    if (!std::isfinite(args.from) || !std::isfinite(args.to))
    {
        OrvaneEngine::Debug::LogWarning("Tween \"" + args.name + "\" not started: its values are not finite");
        return nullptr;
    }
    TweenRunner* runner = target.AddComponent<TweenRunner>().GetWrapper();
    if (runner == nullptr)
        return nullptr;
    runner->Setup(kind, args);
    return runner;
}
} // namespace

float Ease(int easeType, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    // Starts fast and slows down: halfway through, sin(pi / 4) is already about 0.707. Any other
    // ease type is linear.
    if (easeType == kEaseOutSine)
        return std::sin(t * (std::numbers::pi_v<float> / 2.0f));
    return t;
}

void TweenRunner::Setup(Kind kind, const TweenArgs& args)
{
    m_Kind = kind;
    m_Args = args;
    // A move starts where the object is now, replacing the caller's from value.
    if (kind == Kind::MoveLocalX)
        m_Args.from = OrvaneEngine::TransformRef(ObjectOf(this).get_transform()).get_localPosition().x;
    Running().push_back(this);
}

void TweenRunner::OnDestroy()
{
    auto& running = Running();
    running.erase(std::remove(running.begin(), running.end(), this), running.end());
}

TweenRunner::~TweenRunner()
{
    // Removes the pointer even if the OnDestroy message never came; after one that did, this finds
    // nothing to erase.
    OnDestroy();
}

void TweenRunner::Update()
{
    Step(Clock().FrameDeltaTime());
}

// Also false while the object or component is inactive, so a step then adds no time and the tween
// resumes where it was.
bool TweenRunner::StillRunning() const
{
    // A handler that destroyed the object has stopped its behaviours at once, this one too.
    return !m_Finished && OrvaneEngine::BehaviourRef(const_cast<TweenRunner*>(this)).get_isActiveAndEnabled();
}

bool TweenRunner::Send(const std::string& method, bool withValue, float value, bool& warned)
{
    // The result says whether the tween may go on, not whether the message arrived. With no method
    // named nothing can have stopped it.
    if (method.empty())
        return true;
    ::Object& native = OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(ObjectOf(this).GetWrapper());
    auto* go = dynamic_object_cast<Orvane::GameObject>(&native);
    if (go == nullptr)
        return false;
    const ScriptRef<MonoObject> boxed = withValue ? OrvaneEngine::BoxSendMessageValue(value) : ScriptRef<MonoObject>();
    // The engine's send tells whether any script took the call, which the script face does not.
    const bool received = Scripting::SendScriptingMessage(*go, method.c_str(), boxed.Get());
    // The flag belongs to one method of one tween, so a missing method is logged once rather than
    // each frame.
    if (!received && !warned)
    {
        warned = true;
        OrvaneEngine::Debug::LogWarning("Tween \"" + m_Args.name + "\": no script of \"" + go->GetName() +
                                        "\" has a method \"" + method + "\"");
    }
    return StillRunning();
}

void TweenRunner::Step(float deltaTime)
{
    if (!StillRunning())
        return;
    // A bad frame time counts as zero, which keeps the elapsed time from falling or turning into
    // NaN.
    if (!std::isfinite(deltaTime) || deltaTime < 0.0f)
        deltaTime = 0.0f;
    m_Elapsed += deltaTime;
    const float duration = m_Args.time;
    // With 0.25 of 0.5 seconds elapsed, t is 0.5. A zero, negative or non-finite duration gives 1
    // without dividing.
    const float t = std::isfinite(duration) && duration > 0.0f ? std::min(m_Elapsed / duration, 1.0f) : 1.0f;
    const float value = m_Args.from + (m_Args.to - m_Args.from) * Ease(m_Args.easeType, t);
    if (m_Kind == Kind::MoveLocalX)
    {
        const OrvaneEngine::TransformRef transform(ObjectOf(this).get_transform());
        OrvaneEngine::Vector3 position = transform.get_localPosition();
        // The end uses the target itself, since the eased sum can miss it by a rounding error.
        position.x = t >= 1.0f ? m_Args.to : value;
        transform.set_localPosition(position);
    }
    else if (!Send(m_Args.onUpdate, true, t >= 1.0f ? m_Args.to : value, m_WarnedUpdate))
        return;
    if (t < 1.0f)
        return;
    // A handler may stop this tween itself or destroy the object: then nothing is left to do.
    if (Send(m_Args.onComplete, false, 0.0f, m_WarnedComplete))
        Stop();
}

void TweenRunner::Stop()
{
    if (m_Finished)
        return;
    // Set before the destroy request, as the component stays listed until it is destroyed; this
    // also makes a second Stop do nothing.
    m_Finished = true;
    OrvaneEngine::ObjectRefBase::Destroy(OrvaneEngine::BehaviourRef(this));
}

MonoClass* TweenRunner::Register(MonoImage* image)
{
    // The engine calls Update and OnDestroy by these names, so the bindings are what drives the
    // tween each frame.
    return ManagedClassBuilder(image, "VqGUI.Tween", "TweenRunner")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<TweenRunner>()
        .Method<&TweenRunner::Update>("Update")
        .Method<&TweenRunner::OnDestroy>("OnDestroy");
}

TweenRunner* ValueTo(const GameObjectRef& target, const TweenArgs& args)
{
    return Start(target, TweenRunner::Kind::Value, args);
}

TweenRunner* MoveLocalXTo(const GameObjectRef& target, const TweenArgs& args)
{
    return Start(target, TweenRunner::Kind::MoveLocalX, args);
}

void StopByName(const GameObjectRef& target, const std::string& name)
{
    // Stopping destroys components later; the copy keeps the walk off a list that changes.
    const std::vector<TweenRunner*> running = Running();
    // Names need not be unique: every match on this object stops, without an end message.
    for (TweenRunner* runner : running)
        if (!runner->IsFinished() && runner->GetName() == name && ObjectOf(runner) == target)
            runner->Stop();
}

std::vector<TweenRunner*> RunningOn(const GameObjectRef& target)
{
    // The pointers are not owned and become invalid once their components are destroyed.
    std::vector<TweenRunner*> found;
    for (TweenRunner* runner : Running())
        if (!runner->IsFinished() && ObjectOf(runner) == target)
            found.push_back(runner);
    return found;
}

int CountRunning(const GameObjectRef& target)
{
    int count = 0;
    for (TweenRunner* runner : Running())
        if (!runner->IsFinished() && ObjectOf(runner) == target)
            ++count;
    return count;
}
} // namespace VqGUI::Tween
