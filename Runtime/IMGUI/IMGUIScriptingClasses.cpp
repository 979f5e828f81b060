/*
 * Keeps one process-wide table of the managed GUI classes and methods, looked up by assembly,
 * namespace and name. Filling overwrites every entry, so it can be repeated after the scripting
 * classes change.
 */
#include "Runtime/IMGUI/IMGUIScriptingClasses.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
constexpr const char* kAssembly = "OrvaneEngine.dll";
constexpr const char* kNamespace = "OrvaneEngine";

IMGUIScriptingClasses s_Classes;
} // namespace

IMGUIScriptingClasses& GetIMGUIScriptingClasses()
{
    return s_Classes;
}

void FillIMGUIScriptingClasses()
{
    s_Classes.eventInternalMakeMasterEventCurrent =
        OptionalMethod(kAssembly, kNamespace, "Event", "Internal_MakeMasterEventCurrent");
    s_Classes.guiCallWindowDelegate = OptionalMethod(kAssembly, kNamespace, "GUI", "CallWindowDelegate");
    s_Classes.guiTargetAttributeGetGUITargetAttrValue =
        OptionalMethod(kAssembly, kNamespace, "GUITargetAttribute", "GetGUITargetAttrValue");
    s_Classes.guiUtilityEndGUIFromException =
        OptionalMethod(kAssembly, kNamespace, "GUIUtility", "EndGUIFromException");
    s_Classes.guiUtilityBeginGUI = OptionalMethod(kAssembly, kNamespace, "GUIUtility", "BeginGUI");
    s_Classes.guiUtilityEndGUI = OptionalMethod(kAssembly, kNamespace, "GUIUtility", "EndGUI");
    s_Classes.guiSkin = OptionalType(kAssembly, kNamespace, "GUISkin");
    s_Classes.guiStyle = OptionalType(kAssembly, kNamespace, "GUIStyle");
    s_Classes.sliderState = OptionalType(kAssembly, kNamespace, "SliderState");
}

void ClearIMGUIScriptingClasses()
{
    // Assigns into the same object, so references from GetIMGUIScriptingClasses stay valid and now
    // read null entries. Callers have to test an entry before they use it.
    s_Classes = IMGUIScriptingClasses();
}
