/*
 * Keeps one controller between the platform's brightness calls and the slider. GetInstance finds
 * or creates the controller, whose Awake reads the device level that Restore later goes back to.
 * BrightnessSlider holds no level of its own: it reads the controller's once in Awake and sends
 * each change through SetNativeBrightness.
 */
#include "game/VqGUI/GUICtrl/OrvaneBrightnessController.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/Global/PlatFormFunc.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/AssetBundleRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/Slider.h"

#include <algorithm>
#include <cmath>

namespace VqGUI::GUICtrl
{
// ---- Controller ----

OrvaneBrightnessController* OrvaneBrightnessController::GetInstance()
{
    using Ref = OrvaneEngine::ObjectRef<OrvaneBrightnessController>;
    if (s_Instance)
        return s_Instance.GetWrapper();
    const OrvaneEngine::ObjectRef<> found = OrvaneEngine::ObjectRef<>::FindObjectOfType(
        OrvaneEngine::AssetBundleRef::TypeOf(typeid(OrvaneBrightnessController)));
    if (found)
    {
        // The cast relies on the search above being limited to this type.
        s_Instance = Ref(static_cast<OrvaneBrightnessController*>(found.GetWrapper()));
        return s_Instance.GetWrapper();
    }
    OrvaneEngine::GameObjectRef host = OrvaneEngine::GameObjectRef::New(kObjectName);
    // Kept across scene loads, so the stored original level is not lost with the scene.
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(host);
    s_Instance = host.AddComponent<OrvaneBrightnessController>();
    return s_Instance.GetWrapper();
}

void OrvaneBrightnessController::Awake()
{
    // An instance that wakes without GetInstance takes the empty slot itself; a further one leaves
    // the first in place.
    if (!s_Instance)
        s_Instance = OrvaneEngine::ObjectRef<OrvaneBrightnessController>(this);
    StoreNativeBrightness();
    m_Brightness = m_OriginalBrightness;
}

void OrvaneBrightnessController::OnDestroy()
{
    // Only the registered instance empties the slot, so destroying a duplicate does not unhook the
    // one in use.
    if (s_Instance.GetWrapper() == this)
        s_Instance = OrvaneEngine::ObjectRef<OrvaneBrightnessController>();
}

// Calling this again replaces the level that Restore puts back, so it must run before the
// brightness is changed.
void OrvaneBrightnessController::StoreNativeBrightness()
{
    m_OriginalBrightness = PlatFormFunc::GetBrightness();
}

// Reads the device afresh and updates m_Brightness, but leaves the original level alone.
float OrvaneBrightnessController::GetNativeBrightness()
{
    m_Brightness = PlatFormFunc::GetBrightness();
    return m_Brightness;
}

void OrvaneBrightnessController::SetNativeBrightness(float level)
{
    // Must come before the clamp, which would let a NaN through and turn an infinity into 0 or 1.
    if (!std::isfinite(level))
    {
        OrvaneEngine::Debug::LogWarning("Brightness " + std::to_string(level) + " refused: not a finite level");
        return;
    }
    level = std::clamp(level, 0.0f, 1.0f);
    PlatFormFunc::SetBrightness(level);
    // Stores the clamped level: a request for 1.4 is remembered as 1.0.
    m_Brightness = level;
}

MonoClass* OrvaneBrightnessController::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.GUICtrl", "OrvaneBrightnessController")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<OrvaneBrightnessController>()
        .Method<&OrvaneBrightnessController::Awake>("Awake")
        .Method<&OrvaneBrightnessController::OnDestroy>("OnDestroy");
}

// ---- Slider ----

void BrightnessSlider::SetSlider(OrvaneEngine::UI::Slider* slider)
{
    m_Slider = slider;
}

void BrightnessSlider::Awake()
{
    // The first use may create the controller here.
    if (auto* slider = LivePart<OrvaneEngine::UI::Slider>(m_Slider))
        slider->set_value(OrvaneBrightnessController::GetInstance()->get_Brightness());
}

void BrightnessSlider::DoValueChange(float value)
{
    OrvaneBrightnessController::GetInstance()->SetNativeBrightness(value);
}

// Returns 0 when the slider is gone, the same value as a slider standing at 0.
float BrightnessSlider::GetSliderValue() const
{
    auto* slider = LivePart<OrvaneEngine::UI::Slider>(m_Slider);
    return slider != nullptr ? slider->get_value() : 0.0f;
}

// Puts the device's level back but does not move the slider.
void BrightnessSlider::RestoreOriginalValue()
{
    OrvaneBrightnessController::GetInstance()->Restore();
}

MonoClass* BrightnessSlider::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.GUICtrl", "BrightnessSlider")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<BrightnessSlider>()
        .Method<&BrightnessSlider::Awake>("Awake")
        .Method<&BrightnessSlider::DoValueChange>("DoValueChange");
}
} // namespace VqGUI::GUICtrl
