/*
 * Builds a small running world in which a script behaviour's OnGUI can be driven one input event
 * at a time. SetUp lays a recording device, the script classes and the GUI module over the base
 * fixture, and TearDown resets the shared state so that nothing a test left behind reaches the
 * next one. AddProbe attaches a behaviour that runs the test's callback, and Send takes an event
 * through the GUI manager to it.
 */
#include "scripting-api/Tests/IMGUIScriptFixture.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIBuiltinSkin.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/ScriptingApiRegistration.h"

namespace IMGUIScriptTesting
{
void GUIScriptProbe::OnGUI()
{
    // Recorded before draw runs, so a control that uses up the event cannot change what the record
    // shows.
    seen.push_back(GetGUIState().GetCurrentEvent().type);
    if (draw)
        draw();
}

IMGUIScriptTest::IMGUIScriptTest() = default;
IMGUIScriptTest::~IMGUIScriptTest() = default;

void IMGUIScriptTest::SetUp()
{
    // Read before RuntimeInitialize, after which the answer no longer tells who started the
    // runtime. TearDown cleans up only what this fixture began.
    m_WasInitialized = IsRuntimeInitialized();
    RuntimeInitialize();
    BehaviourScriptTest::SetUp();
    GetGUIEventManager().ClearEvents();
    ResetGraphicsCapsForTests();
    m_Device = std::make_unique<RecordingGfxDevice>(&m_Journal);
    SetGfxDevice(m_Device.get());
    // The script API's classes, so engine objects get their own wrappers (textures, fonts).
    RegisterScriptingApiClasses();
    m_Manager->RebuildClassIDToScriptingClass();
    m_Probe = ManagedClassBuilder(m_TestImage, "Tests", "GUIScriptProbe")
                  .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                  .CppType<GUIScriptProbe>()
                  .Method<&GUIScriptProbe::OnGUI>("OnGUI");
    InitializeModule_IMGUI();
    FillIMGUIScriptingClasses();
    ResetGUIStateDisplayIndexStackForTests();
}

void IMGUIScriptTest::TearDown()
{
    OrvaneEngine::Event::ResetForTests();
    OrvaneEngine::GUI::ResetForTests();
    OrvaneEngine::GUISkin::ResetForTests();
    OrvaneEngine::GUIUtility::ResetForTests();
    OrvaneEngine::ResetBuiltinGameSkinForTests();
    SetBuiltinSkinProvider(nullptr);
    // The GUI's materials and clip texture were made on this test's device.
    ResetGUIStyleResourcesForTests();
    ResetGUIClipTextureForTests();
    CleanupModule_IMGUI();
    ClearIMGUIScriptingClasses();
    GetGUIEventManager().ClearEvents();
    // The global pointer is cleared before the device is destroyed, so it never points at a dead
    // device.
    SetGfxDevice(nullptr);
    m_Device.reset();
    ResetGraphicsCapsForTests();
    BehaviourScriptTest::TearDown();
    if (!m_WasInitialized)
        RuntimeCleanup();
}

GUIScriptProbe& IMGUIScriptTest::AddProbe(const char* name)
{
    MonoBehaviour& behaviour = Attach(MakeObject(name), m_Probe);
    return Script<GUIScriptProbe>(behaviour);
}

InputEvent IMGUIScriptTest::Send(int type, float x, float y, uint16_t character, int modifiers)
{
    InputEvent event;
    event.Init(0);
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.character = character;
    event.modifiers = modifiers;
    // Type 7 is the repaint, the one type that passes false here. A mouse press, type 0, passes
    // true.
    GetGUIManagerPtr()->DoGUIEvent(event, type != 7);
    return event;
}
} // namespace IMGUIScriptTesting
