// The passport list (main-scene dialog 2): one row per bound passport and an add row after
// them; a long press on a row opens its menu (make current, unbind, bind again). The unbind
// road starts here: the confirmation, the unbind request and the code the server sends for
// it, after which the unbinding dialog takes over.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "scripting-api/GameObjectRef.h"

#include <memory>
#include <string>
#include <vector>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPassportInfo;
}
} // namespace CppMsg

namespace VqGUI::CommonDlg
{
enum class EnumCommonDlgResult : int32_t;
}

namespace AppLogic::MainScene::Passport
{
class GuiPassportListItem;

class GuiPassportListDlg : public GUIBaseWindow
{
public:
    static constexpr int kCtrl = 1060;
    static constexpr int16_t kUnbindResultId = 108;
    static constexpr int16_t kUnbindCodeResultId = 110;

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Leave() override;
    void OnUpdate() override;

    void ReflashPassportInfo();
    // Opens the menu of the list dialog in the scene, when there is one.
    static void ShowOperMenu(const CppMsg::CppMsgPassportInfo& passport);
    void ShowOperMenuInner(const CppMsg::CppMsgPassportInfo& passport);
    void CloseMenuInner();

    void MenuBtnSwitchClick();
    void MenuBtnUnBindClick();
    void MenuBtnRebindClicK();
    void MenuBtnCloseClick() { CloseMenuInner(); }
    void MenuBgClick() { CloseMenuInner(); }
    void OnConfirmUnBind(VqGUI::CommonDlg::EnumCommonDlgResult result);
    void OnUnBindPassport(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
    void OnReqUnBindVeriCode(std::shared_ptr<CppMsg::CppMsgStrInfo> info);

    const std::string& SelectedName() const { return m_SelectedName; }
    std::string MenuPassportName() const;
    bool IsMenuJustOpened() const { return m_MenuJustOpened; }
    // The rows made on the first fill (the add row last).
    const std::vector<OrvaneEngine::GameObjectRef>& Rows() const { return m_Rows; }

    static MonoClass* Register(MonoImage* image);

private:
    std::vector<GuiPassportListItem*> Items() const;

    std::vector<OrvaneEngine::GameObjectRef> m_Rows;
    std::shared_ptr<CppMsg::CppMsgPassportInfo> m_MenuPassport;
    std::string m_SelectedName;
    bool m_MenuJustOpened = false;
    bool m_Registered = false;
};
} // namespace AppLogic::MainScene::Passport
