/*
 * Steps colour and float tweens and runs them as coroutines. A runner's StartTween stops the tween
 * in progress through PrepareStart, then either applies the end value at once for an inactive
 * owner or wraps a copy of the tween in a TweenRoutine and hands it to Run. Init or InitOwnedBy
 * must come before the first start, and a callback must be added before it too, since the routine
 * checks for a target only when it is built.
 */
#include "scripting-api/UI/CoroutineTween.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "scripting-api/Debug.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/ScriptComponents.h"

namespace OrvaneEngine::UI::CoroutineTween
{
void ColorTween::TweenValue(float fraction) const
{
    if (!ValidTarget())
        return;
    Color colour = Color::Lerp(startColor, targetColor, fraction);
    // Alpha keeps the start colour's r, g and b; RGB keeps its alpha, so a start alpha of 0.2
    // stays 0.2 whatever the target's is.
    if (tweenMode == Alpha)
        colour = Color(startColor.r, startColor.g, startColor.b, colour.a);
    else if (tweenMode == RGB)
        colour.a = startColor.a;
    onChanged->Invoke(colour);
}

void ColorTween::AddOnChangedCallback(OrvaneAction<Color> listener)
{
    if (!onChanged.Get())
        onChanged = new ColorTweenCallback();
    onChanged->AddListener(std::move(listener));
}

void FloatTween::TweenValue(float fraction) const
{
    if (!ValidTarget())
        return;
    const float value = Mathf::Lerp(startValue, targetValue, fraction);
    onChanged->Invoke(value);
}

void FloatTween::AddOnChangedCallback(OrvaneAction<float> listener)
{
    if (!onChanged.Get())
        onChanged = new FloatTweenCallback();
    onChanged->AddListener(std::move(listener));
}

TweenRoutine::TweenRoutine(std::function<void(float)> tweenValue, bool validTarget, float duration,
                           bool ignoreTimeScale)
    : m_TweenValue(std::move(tweenValue)), m_Duration(duration), m_IgnoreTimeScale(ignoreTimeScale),
      m_Done(!validTarget)
{
}

// With a duration of 0.5 and frames of 0.2, the calls send 0.4, 0.8 and 1 (0.6 / 0.5 clamped), and
// a fourth sends 1 again and ends. A duration of 0 goes straight to the end value, so the division
// never sees it.
bool TweenRoutine::MoveNext()
{
    if (m_Done)
        return false;
    if (m_Elapsed < m_Duration)
    {
        m_Elapsed += m_IgnoreTimeScale ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
        m_TweenValue(Mathf::Clamp01(m_Elapsed / m_Duration));
        return true;
    }
    m_TweenValue(1.0f);
    m_Done = true;
    return false;
}

void TweenRoutine::Reset()
{
    throw System::InvalidOperationException("A tween cannot be reset.");
}

MonoClass* TweenRoutine::Register()
{
    MonoImage* ui = mono_orvane_register_image("OrvaneEngine.UI.dll");
    Events::RegisterEventClass<ColorTween::ColorTweenCallback>(ui, "OrvaneEngine.UI.CoroutineTween",
                                                               "ColorTween/ColorTweenCallback");
    Events::RegisterEventClass<FloatTween::FloatTweenCallback>(ui, "OrvaneEngine.UI.CoroutineTween",
                                                               "FloatTween/FloatTweenCallback");
    MonoClass* iEnumerator =
        mono_class_from_name(mono_orvane_image_loaded("mscorlib.dll"), "System.Collections", "IEnumerator");
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI.CoroutineTween",
                               "TweenRoutine")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .Implements(iEnumerator)
        .CppType<TweenRoutine>()
        .Method<&TweenRoutine::MoveNext>("MoveNext", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL)
        .Method<&TweenRoutine::get_Current>("get_Current", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL);
}

// Each of the two Init methods clears the other's field, so Owner() finds just the latest owner.
void TweenRunnerBase::Init(MonoBehaviour* owner)
{
    m_Owner = owner;
    m_Holder = nullptr;
}

void TweenRunnerBase::InitOwnedBy(MonoBehaviour* owner)
{
    m_Owner = nullptr;
    m_Holder = owner;
}

// The old tween is stopped before StartTween looks at whether the owner is active; otherwise it
// could later overwrite an end value applied at once.
bool TweenRunnerBase::PrepareStart()
{
    if (Owner() == nullptr || NativeOf(Owner()) == nullptr)
    {
        Debug::LogWarning("The tween runner has no owner to run its coroutine on; Init was not called.");
        return false;
    }
    if (m_Running.Get() != nullptr)
    {
        MonoBehaviourRef(static_cast<MonoBehaviour*>(Owner())).StopCoroutine(m_Running.Get());
        m_Running = nullptr;
    }
    return true;
}

bool TweenRunnerBase::OwnerActive() const
{
    Orvane::GameObject* go = GameObjectOf(Owner());
    return go != nullptr && go->IsActive();
}

void TweenRunnerBase::Run(const ScriptRef<TweenRoutine>& routine)
{
    // Recorded before the coroutine starts, so that a tween started from inside that call would
    // find this one to stop. It stays set after the routine has finished, until the next start
    // clears it.
    m_Running = routine.Get();
    MonoBehaviourRef(static_cast<MonoBehaviour*>(Owner())).StartCoroutine(routine.Get());
}
} // namespace OrvaneEngine::UI::CoroutineTween
