#pragma once
// The immediate-mode GUI module's interface, installed with SetIIMGUI when the module
// initialises. The core asks it only what it cannot know itself. The defaults are the
// answers of a build without the GUI; the module overrides every slot.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class MonoBehaviour;
class ObjectGUIState;

class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // One OnGUI call; whether it used the event. layoutType 1: automatic layout.
    virtual bool MonoBehaviourDoGUI(int, ObjectGUIState&, int, int, ScriptingMethodMono, PPtr<MonoBehaviour>)
    {
        return false;
    }
    virtual void AddGUIScript(BehaviourListNode&) {}
    // The managed style class whose fields hold a native GUIStyle.
    virtual ScriptingClassPtr GetGUIStyleScriptingClass() = 0;
    virtual void ClearDeveloperConsole() {}
    virtual void SetDeveloperConsoleVisible(bool) {}
    virtual bool IsDeveloperConsoleVisible() { return false; }
    // The mask of displays whose GUI events the script class receives (bit n: display n).
    virtual int QueryGUIDisplayTarget(ScriptingClassPtr) { return 1; }
};
