/*
 * Connects the GUI to the core through one interface object whose calls go on to the GUI manager,
 * the script dispatch or the managed API. Initialisation installs the object, fills the scripting
 * classes if that is still to do, and then makes the manager. Clean-up destroys the manager first
 * and the interface object last.
 */
#include "Runtime/IMGUI/IMGUIModule.h"

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/IIMGUI.h"
#include "Runtime/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <memory>

namespace
{
class IMGUIModule final : public IIMGUI
{
public:
    bool MonoBehaviourDoGUI(int displayIndex, ObjectGUIState& objectState, int layoutType, int skin,
                            ScriptingMethodMono onGUI, PPtr<MonoBehaviour> behaviour) override
    {
        // The leading :: picks the free function; without it the call would find this member again
        // and recurse without end.
        return ::MonoBehaviourDoGUI(displayIndex, objectState, layoutType, skin, onGUI, behaviour);
    }
    void AddGUIScript(BehaviourListNode& node) override
    {
        if (GUIManager* manager = GetGUIManagerPtr())
            manager->AddGUIScript(node);
    }
    ScriptingClassPtr GetGUIStyleScriptingClass() override { return GetIMGUIScriptingClasses().guiStyle; }
    void ClearDeveloperConsole() override {}
    void SetDeveloperConsoleVisible(bool) override {}
    bool IsDeveloperConsoleVisible() override { return false; }
    int QueryGUIDisplayTarget(ScriptingClassPtr klass) override
    {
        const ScriptingMethodMono& query = GetIMGUIScriptingClasses().guiTargetAttributeGetGUITargetAttrValue;
        // Without a class or the managed query the answer is bit 0, which is display 0.
        if (klass == nullptr || query.IsNull())
            return 1;
        ScriptingInvocation invocation(query);
        invocation.arguments.AddObject(scripting_class_get_object(klass));
        invocation.arguments.AddString("OnGUI");
        ScriptingExceptionPtr exception = nullptr;
        const int mask = invocation.Invoke<int>(&exception);
        // A throwing or undecided query: display 0 only.
        return exception != nullptr || mask == -1 ? 1 : mask;
    }
};

std::unique_ptr<IMGUIModule> s_Module;

void RegisterModuleClasses_IMGUI(ClassRegistrationContext&) {}
void RegisterModuleICalls_IMGUI() {}
} // namespace

void InitializeModule_IMGUI()
{
    if (s_Module == nullptr)
        s_Module = std::make_unique<IMGUIModule>();
    SetIIMGUI(s_Module.get());
    // A repeated initialisation finds this pair already set up and does not register it twice.
    if (!AreModuleScriptingClassesSetUp(&FillIMGUIScriptingClasses, &ClearIMGUIScriptingClasses))
        SetupModuleScriptingClasses(&FillIMGUIScriptingClasses, &ClearIMGUIScriptingClasses);
    InitGUIManager();
}

void CleanupModule_IMGUI()
{
    CleanupGUIManager();
    // Uninstalls the interface only while it is this module's own, so another one installed
    // meanwhile stays. The reset below ends the life of the object that GetIMGUIModuleForTests
    // answers.
    if (GetIIMGUI() == s_Module.get())
        SetIIMGUI(nullptr);
    s_Module.reset();
}

IIMGUI& GetIMGUIModuleForTests()
{
    if (s_Module == nullptr)
        s_Module = std::make_unique<IMGUIModule>();
    return *s_Module;
}

void RegisterModule_IMGUI()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_IMGUI, &RegisterModuleICalls_IMGUI,
                                        &InitializeModule_IMGUI, &CleanupModule_IMGUI);
}
