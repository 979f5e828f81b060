// The screen brightness the novel reader changes: one kept object for the whole run remembers
// the brightness found when it was stored (to put back on leaving) and the one last set.
// Levels are on the device's 0 to 1 scale; others are clamped, and a level that is not a
// number is refused with a log line.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/ObjectRef.h"

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class Slider;
}

namespace VqGUI::GUICtrl
{
class OrvaneBrightnessController : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "OrvaneBrightnessController";

    // The one controller: the static one, else one found in the scene, else a new kept object.
    static OrvaneBrightnessController* GetInstance();
    void Awake();
    void OnDestroy();

    void StoreNativeBrightness();
    float GetNativeBrightness();
    void SetNativeBrightness(float level);
    void Restore() { SetNativeBrightness(m_OriginalBrightness); }

    float get_OriginalBrightness() const { return m_OriginalBrightness; }
    float get_Brightness() const { return m_Brightness; }

    static MonoClass* Register(MonoImage* image);

private:
    // Holds the wrapper, so a destroyed instance reads as none rather than dangling.
    static inline OrvaneEngine::ObjectRef<OrvaneBrightnessController> s_Instance;
    float m_OriginalBrightness = 0.0f;
    float m_Brightness = 0.0f;
};

// A slider bound to the controller: it starts at the current brightness and each change sets
// the device's at once.
class BrightnessSlider : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake();
    void DoValueChange(float value);
    float GetSliderValue() const;
    void RestoreOriginalValue();

    void SetSlider(OrvaneEngine::UI::Slider* slider);

    static MonoClass* Register(MonoImage* image);

private:
    ScriptRef<MonoObject> m_Slider;
};
} // namespace VqGUI::GUICtrl
