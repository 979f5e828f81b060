#pragma once
// The managed classes and methods of the GUI API that the native GUI calls, resolved whenever
// the scripting classes are filled. A missing entry is null and its call is skipped, so the
// native GUI runs (drawing nothing of the scripts' own) before the GUI API is registered.
#include "Runtime/Scripting/ScriptingTypes.h"

struct IMGUIScriptingClasses
{
    ScriptingMethodMono eventInternalMakeMasterEventCurrent;
    ScriptingMethodMono guiCallWindowDelegate;
    ScriptingMethodMono guiTargetAttributeGetGUITargetAttrValue;
    ScriptingMethodMono guiUtilityEndGUIFromException;
    ScriptingMethodMono guiUtilityBeginGUI;
    ScriptingMethodMono guiUtilityEndGUI;
    ScriptingClassPtr guiSkin = nullptr;
    ScriptingClassPtr guiStyle = nullptr;
    ScriptingClassPtr sliderState = nullptr;
};

// Tests may fill entries directly.
IMGUIScriptingClasses& GetIMGUIScriptingClasses();
void FillIMGUIScriptingClasses();
void ClearIMGUIScriptingClasses();
