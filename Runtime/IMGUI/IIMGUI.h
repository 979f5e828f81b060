#pragma once
// The immediate-mode GUI module's interface, installed with SetIIMGUI when the module
// initialises. The core asks it only what it cannot know itself.
#include "Runtime/Scripting/ScriptingTypes.h"

class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // The managed style class whose fields hold a native GUIStyle.
    virtual ScriptingClassPtr GetGUIStyleScriptingClass() = 0;
};
