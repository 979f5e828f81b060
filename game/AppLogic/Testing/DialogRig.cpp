/*
 * Runs AppMainScene in tests without real dialog prefabs. The rig installs itself as the prefab
 * source; when a dialog's path is asked for, Prefab hands out a prepared object or makes one
 * carrying a ProbeWindow, and the probes write their opening, leaving and return clicks to one
 * shared log that a test compares. The log, the prefab source and the scene's state are
 * process-wide, so one rig may live at a time; both its constructor and destructor reset them.
 */
#include "game/AppLogic/Testing/DialogRig.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "game/AppLogic/DialogPrefab.h"
#include "game/Global/GameScripts.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/TransformRef.h"

using AppLogic::AppMainScene;
using AppLogic::EnumSubDlg;
using AppLogic::EnumSubDlgAppCommon;

std::vector<std::string>& ProbeWindow::Log()
{
    static std::vector<std::string> log;
    return log;
}

// Finds the window's own slot by comparing pointers: "3" for sub dialog 3, "c2" for common dialog
// 2, and "?" while the scene holds it in neither table.
std::string ProbeWindow::Number() const
{
    for (int i = 0; i < AppLogic::kSubDlgCount; ++i)
        if (AppMainScene::GetDlg(static_cast<EnumSubDlg>(i)) == this)
            return std::to_string(i);
    for (int i = 0; i < AppLogic::kSubDlgAppCommonCount; ++i)
        if (AppMainScene::GetAppCommonDlg(static_cast<EnumSubDlgAppCommon>(i)) == this)
            return "c" + std::to_string(i);
    return "?";
}

// Writes one line per opening, with the texts passed and the dialog to return to: sub dialog 3
// opened with a and b, returning to 1, gives "3:a,b->1", plus " (return)" when it was reached by
// going back.
void ProbeWindow::Init(const CppMsg::CppMsgStrInfo* info, bool isReturn)
{
    std::string line = Number() + ":";
    if (info != nullptr)
        for (size_t i = 0; i < info->infos.size(); ++i)
            line += (i > 0 ? "," : "") + info->infos[i];
    // The two dialog groups keep their return targets apart; the prefix from Number tells which
    // one applies.
    const bool common = line[0] == 'c';
    line +=
        "->" + std::to_string(common ? static_cast<int>(AppCommonReturnTo()) : static_cast<int>(get_SubDlgReturnTo()));
    Log().push_back(line + (isReturn ? " (return)" : ""));
}

void ProbeWindow::Leave()
{
    Log().push_back(Number() + ":leave");
}

void ProbeWindow::BtnReturnClick()
{
    Log().push_back(Number() + ":return");
    // The base handler runs after the entry is logged, so whatever it causes appears later in the
    // log.
    GUIBaseWindow::BtnReturnClick();
}

MonoClass* ProbeWindow::Register(MonoImage* image)
{
    // Each rig registers the class again, so one already in the image is reused instead of being
    // built twice.
    if (MonoClass* known = mono_class_from_name(image, "Tests", "ProbeWindow"))
        return known;
    return ManagedClassBuilder(image, "Tests", "ProbeWindow")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<ProbeWindow>();
}

DialogRig::DialogRig(const OrvaneEngine::TransformRef& parent)
{
    ProbeWindow::Log().clear();
    AppMainScene::ResetForTests();
    MonoImage* image = GameScriptImage();
    AppMainScene::Register(image);
    ProbeWindow::Register(image);
    m_Shelf = OrvaneEngine::GameObjectRef::New("PrefabShelf");
    // An inactive parent keeps the prefabs below it inactive in the scene while their own active
    // flag stays set.
    m_Shelf.SetActive(false);
    // Both roots bear the names AppMainScene declares, and they are in place before the scene
    // component is added.
    for (const char* name : {AppMainScene::kSubDlgRootName, AppMainScene::kAppCommonDlgRootName})
    {
        const OrvaneEngine::GameObjectRef root = OrvaneEngine::GameObjectRef::New(name);
        if (parent)
            OrvaneEngine::TransformRef(root.get_transform()).SetParent(parent, false);
        m_Made.push_back(root);
    }
    m_Host = OrvaneEngine::GameObjectRef::New("MainScene");
    m_Scene = m_Host.AddComponent<AppMainScene>().GetWrapper();
    AppLogic::SetDialogPrefabSourceForTests([this](const std::string& path) { return Prefab(path); });
}

DialogRig::~DialogRig()
{
    // The scene is destroyed as the engine destroys objects, so that it takes its handlers off
    // the bridge: a test world's end deletes objects without running their destruction, and a
    // scene deleted so would leave them there for the next test's bridge to call.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(m_Host);
    for (const OrvaneEngine::GameObjectRef& made : m_Made)
        OrvaneEngine::ObjectRefBase::DestroyImmediate(made);
    OrvaneEngine::ObjectRefBase::DestroyImmediate(m_Shelf);
    m_Scene = nullptr;
    // The installed source captured this rig's pointer, so it must not outlast the rig.
    AppLogic::SetDialogPrefabSourceForTests(nullptr);
    AppMainScene::ResetForTests();
    ProbeWindow::Log().clear();
}

OrvaneEngine::TransformRef DialogRig::Shelf() const
{
    return OrvaneEngine::TransformRef(m_Shelf.get_transform());
}

// Prefab looks in this map first, so an object put here takes the place of a generated probe, even
// for a name listed as missing.
void DialogRig::Put(const std::string& path, const OrvaneEngine::GameObjectRef& prefab)
{
    OrvaneEngine::TransformRef(prefab.get_transform()).SetParent(Shelf(), false);
    m_Prefabs[path] = prefab;
}

bool DialogRig::IsShown(EnumSubDlg dlg) const
{
    GUIBaseWindow* window = AppMainScene::GetDlg(dlg);
    // Reads the window's own flag; a hidden parent does not count.
    return window != nullptr && OrvaneEngine::MonoBehaviourRef(window).get_gameObject().get_activeSelf();
}

OrvaneEngine::GameObjectRef DialogRig::Prefab(const std::string& path)
{
    const auto known = m_Prefabs.find(path);
    if (known != m_Prefabs.end())
        return known->second;
    const std::string folder = AppMainScene::kDlgFolder;
    if (path.compare(0, folder.size(), folder) != 0)
        return OrvaneEngine::GameObjectRef();
    // Cuts the folder and the extension off: after the folder, "Shop.prefab" has 11 characters,
    // less 7 leaves "Shop".
    const std::string name = path.substr(folder.size(), path.size() - folder.size() - std::string(".prefab").size());
    // Lets a test act out a prefab that cannot be loaded.
    if (m_Missing.count(name))
        return OrvaneEngine::GameObjectRef();
    const OrvaneEngine::GameObjectRef prefab = OrvaneEngine::GameObjectRef::New(name);
    OrvaneEngine::TransformRef(prefab.get_transform()).SetParent(Shelf(), false);
    prefab.AddComponent<ProbeWindow>();
    // Kept so that a second request for the path returns the same object.
    m_Prefabs[path] = prefab;
    return prefab;
}
