// A test tool of the frame sample: starts a countdown when the scene starts. The sample's data
// holds no string table, so it writes the two texts it names into the table first, where the
// table lacks them.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <cstdint>

struct MonoImage;
struct MonoClass;

namespace VqGUI::GUICtrl
{
class SampleCountdownStarter : public OrvaneEngine::MonoBehaviour
{
public:
    void Start();

    static MonoClass* Register(MonoImage* image);

private:
    ScriptRef<MonoObject> m_Countdown;
    int32_t m_FormatId = 0;
    int32_t m_FinishedId = 0;
    int32_t m_Seconds = 60;
    ScriptRef<MonoString> m_FormatText;
    ScriptRef<MonoString> m_FinishedText;
};
} // namespace VqGUI::GUICtrl
