#pragma once
// A main scene for tests: the two dialog roots, the scene behaviour and a shelf of prefabs the
// dialog loader takes instead of the resources. Every main-scene and app-common dialog is a
// probe window unless a test puts its own prefab on the shelf; a probe logs its Init as
// "<number>:<infos joined by ','>-><return-to>" (app-common ones "c<number>:...") and its Leave
// as "<number>:leave".
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/TransformRef.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class ProbeWindow : public GUIBaseWindow
{
public:
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Leave() override;
    void BtnReturnClick() override;
    static std::vector<std::string>& Log();
    static MonoClass* Register(MonoImage* image);

private:
    std::string Number() const;
};

class DialogRig
{
public:
    // Registers the scene's classes, makes the roots (under parent when given) and the scene.
    explicit DialogRig(const OrvaneEngine::TransformRef& parent = OrvaneEngine::TransformRef());
    ~DialogRig();
    DialogRig(const DialogRig&) = delete;
    DialogRig& operator=(const DialogRig&) = delete;

    AppLogic::AppMainScene& Scene() const { return *m_Scene; }
    // The prefab the loader gets for the path (an active root below an inactive shelf).
    void Put(const std::string& path, const OrvaneEngine::GameObjectRef& prefab);
    // The shelf new prefabs go below.
    OrvaneEngine::TransformRef Shelf() const;
    // A dialog with no prefab at all.
    void Remove(AppLogic::EnumSubDlg dlg) { m_Missing.insert(m_Scene->PrefabName(dlg)); }
    bool IsShown(AppLogic::EnumSubDlg dlg) const;
    std::vector<std::string>& Log() const { return ProbeWindow::Log(); }

private:
    OrvaneEngine::GameObjectRef Prefab(const std::string& path);

    AppLogic::AppMainScene* m_Scene = nullptr;
    OrvaneEngine::GameObjectRef m_Host;
    std::vector<OrvaneEngine::GameObjectRef> m_Made; // the two dialog roots
    OrvaneEngine::GameObjectRef m_Shelf;
    std::map<std::string, OrvaneEngine::GameObjectRef> m_Prefabs;
    std::set<std::string> m_Missing;
};
