#pragma once
// GUIManager: hands every GUI event to the behaviours that have OnGUI, in depth order and
// interleaved with the window layer. Queued input goes front to back and stops at the first
// behaviour that uses it; a repaint goes back to front to everyone. It also keeps, per
// display, the last queued event (the base of the next repaint), the keyboard state carried
// between events and the time of the last press (the text cursor's blink).
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/PoolAllocator.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <iterator>
#include <list>
#include <vector>

class Object;
class MonoBehaviour;
class ObjectGUIState;

struct GUIObjectWrapper
{
    // layoutType 0: no automatic layout, 1: automatic layout. Returns whether the event was used.
    using DoGUIFunction = bool (*)(Object* object, int layoutType, int skin, int displayIndex);
    using GetObjectGUIStateFunction = ObjectGUIState& (*)(Object* object);

    // Resolved at every call: a behaviour that an earlier one destroyed is skipped.
    int instanceID = 0;
    DoGUIFunction doGUI = nullptr;
    GetObjectGUIStateFunction getObjectGUIState = nullptr;
};

class GUIManager
{
public:
    struct SortedScript
    {
        int depth;
        GUIObjectWrapper wrapper;
    };
    using SortedScripts = std::list<SortedScript, PoolAllocator<SortedScript>>;

    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // A node already in a list moves to the end of this one.
    void AddGUIScript(BehaviourListNode& node);
    // On return event.type is what the processing left (12 when used). An event of a display
    // outside 0-7 is refused with an error and left as it was.
    void DoGUIEvent(InputEvent& event, bool frontToBack);
    void Repaint(int displayIndex);
    void SendQueuedEvents();
    void ProcessEventForCursorFlash(const InputEvent& event);
    float GetCursorFlashTime(int displayIndex) const;
    void SetDidGUIWindowsEatLastEvent(bool eaten, int displayIndex);
    bool GetDidGUIWindowsEatLastEvent(int displayIndex) const;
    bool GetMouseUsed() const { return m_MouseUsed; }

    const SortedScripts& GetSortedScriptsForTests() const { return m_SortedScripts; }
    const InputEvent& GetLastInputEvent(int displayIndex) const { return m_LastInputEvent[displayIndex]; }
    GUIKeyboardState& GetKeyboardState(int displayIndex) { return m_KeyboardState[displayIndex]; }

private:
    void BuildWrappers(GUIState& state, int displayIndex, bool& usedByPlain);
    bool SendInput(GUIState& state, int displayIndex, bool modal, bool usedByPlain);
    void SendRepaint(GUIState& state, int displayIndex, bool modal);
    void CycleFocus(GUIState& state, int tab);

    BehaviourList m_GUIScripts;
    bool m_MouseUsed = false;
    bool m_DidGUIWindowsEatLastEvent[kMaxGUIDisplays] = {};
    SortedScripts m_SortedScripts;
    std::vector<GUIObjectWrapper> m_Wrappers;
    std::vector<int> m_UsedQueueIndices;
    float m_CursorFlashTime[kMaxGUIDisplays] = {};
    InputEvent m_LastInputEvent[kMaxGUIDisplays];
    GUIKeyboardState m_KeyboardState[kMaxGUIDisplays];
};

// Creates the manager and the states of displays 0-7 and hooks the queued-event pump and the
// overlay repaint into the player loop.
void InitGUIManager();
void CleanupGUIManager();
GUIManager* GetGUIManagerPtr();

// One OnGUI call of a behaviour on display displayIndex; whether it used the event. An
// exception from the script is handed to the GUI API and, when it does not handle it,
// logged against the behaviour.
bool MonoBehaviourDoGUI(int displayIndex, ObjectGUIState& objectState, int layoutType, int skin,
                        ScriptingMethodMono onGUI, PPtr<MonoBehaviour> behaviour);
