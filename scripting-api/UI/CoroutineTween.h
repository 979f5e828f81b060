#pragma once
// Tweens: a colour or float value moved from a start to a target over a duration, one step per
// frame, by a runner that keeps at most one tween going as a coroutine of its owner. The first
// value comes after one frame's time has passed; the end value is applied once more when the
// time is up. An owner that is inactive gets the end value at once.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Color.h"
#include "scripting-api/Events/OrvaneEvent.h"

#include <functional>
#include <vector>

namespace OrvaneEngine::UI::CoroutineTween
{
struct ColorTween
{
    enum ColorTweenMode : int
    {
        All = 0,
        RGB = 1,
        Alpha = 2,
    };

    // The event that receives each new colour; null until a callback is added.
    class ColorTweenCallback : public Events::OrvaneEvent<Color>
    {
    };

    ScriptRef<ColorTweenCallback> onChanged;
    Color startColor;
    Color targetColor;
    int tweenMode = All;
    float duration = 0.0f;
    bool ignoreTimeScale = false;

    float GetDuration() const { return duration; }
    bool GetIgnoreTimescale() const { return ignoreTimeScale; }
    bool ValidTarget() const { return onChanged.Get() != nullptr; }
    void AddOnChangedCallback(OrvaneAction<Color> listener);
    // The colour at the fraction (clamped to 0..1), with the channels outside the mode kept at
    // the start colour's.
    void TweenValue(float fraction) const;
};

struct FloatTween
{
    class FloatTweenCallback : public Events::OrvaneEvent<float>
    {
    };

    ScriptRef<FloatTweenCallback> onChanged;
    float startValue = 0.0f;
    float targetValue = 0.0f;
    float duration = 0.0f;
    bool ignoreTimeScale = false;

    float GetDuration() const { return duration; }
    bool GetIgnoreTimescale() const { return ignoreTimeScale; }
    bool ValidTarget() const { return onChanged.Get() != nullptr; }
    void AddOnChangedCallback(OrvaneAction<float> listener);
    void TweenValue(float fraction) const;
};

// The routine of one tween as the enumerator a coroutine steps: nothing without a target, else
// one value per frame, then the end value. Written out as a state machine rather than a C++
// coroutine, which the instrumented builds' compiler cannot emit here.
class TweenRoutine : public MonoObject, public System::Collections::IEnumerator
{
public:
    // A finished routine; the registry makes objects this way.
    TweenRoutine() = default;
    TweenRoutine(std::function<void(float)> tweenValue, bool validTarget, float duration, bool ignoreTimeScale);
    bool MoveNext() override;
    MonoObject* get_Current() override { return nullptr; }
    // Tweens cannot be restarted.
    void Reset() override;

    static MonoClass* Register();

private:
    std::function<void(float)> m_TweenValue;
    float m_Duration = 0.0f;
    float m_Elapsed = 0.0f;
    bool m_IgnoreTimeScale = false;
    bool m_Done = true;
};

// The parts of the runner that do not depend on the tween type.
class TweenRoutine;

class TweenRunnerBase
{
public:
    void Init(MonoBehaviour* owner);
    // For a runner that is a member of its owner: the owner is not kept alive by it, which
    // would keep the owner alive by itself.
    void InitOwnedBy(MonoBehaviour* owner);

protected:
    MonoObject* Owner() const { return m_Owner.Get() != nullptr ? m_Owner.Get() : m_Holder; }
    // False (with a warning) without a live owner; stops a running tween.
    bool PrepareStart();
    bool OwnerActive() const;
    void Run(const ScriptRef<TweenRoutine>& routine);

private:
    ScriptRef<MonoObject> m_Owner;
    MonoObject* m_Holder = nullptr;
    ScriptRef<MonoObject> m_Running;
};

template<class T>
class TweenRunner : public TweenRunnerBase
{
public:
    void StartTween(const T& info)
    {
        if (!PrepareStart())
            return;
        if (!OwnerActive())
        {
            info.TweenValue(1.0f);
            return;
        }
        Run(Start(info));
    }

private:
    // The routine works on its own copy, so later changes to the caller's value do not reach it.
    static ScriptRef<TweenRoutine> Start(const T& info)
    {
        return Scripting::New<TweenRoutine>([copy = info](float fraction) { copy.TweenValue(fraction); },
                                            info.ValidTarget(), info.GetDuration(), info.GetIgnoreTimescale());
    }
};
} // namespace OrvaneEngine::UI::CoroutineTween
