#pragma once
// The immediate-mode GUI's script classes over the real GUI module: a test behaviour whose
// OnGUI runs the test's code, driven through the dispatcher (each event is preceded by its
// layout pass, as in a frame), and the script classes' shared state reset around each test.
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordingGfxDevice;

namespace IMGUIScriptTesting
{
// Runs the test's code in every OnGUI and records the event type each call saw.
struct GUIScriptProbe : OrvaneEngine::MonoBehaviour
{
    void OnGUI();
    std::function<void()> draw;
    std::vector<int> seen;
};

class IMGUIScriptTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    // Out of line: the recording device is complete only where the fixture is defined.
    IMGUIScriptTest();
    ~IMGUIScriptTest() override;
    void SetUp() override;
    void TearDown() override;

    GUIScriptProbe& AddProbe(const char* name = "gui");
    // One event through the dispatcher: input front to back, a repaint back to front.
    static InputEvent Send(int type, float x = 0.0f, float y = 0.0f, uint16_t character = 0, int modifiers = 0);

    // The device the style drawing talks to; without shaders nothing reaches it but state.
    std::vector<std::string> m_Journal;
    std::unique_ptr<RecordingGfxDevice> m_Device;
    MonoClass* m_Probe = nullptr;
    bool m_WasInitialized = false;
};
} // namespace IMGUIScriptTesting
