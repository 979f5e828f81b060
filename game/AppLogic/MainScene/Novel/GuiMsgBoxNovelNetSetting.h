// The question asked before a novel download or a chapter fetch on mobile data while the reader
// settings allow downloads on Wi-Fi only: OK goes on (and, with its toggle on, allows mobile data
// from now on), Cancel does not. One box, made from its prefab under the common dialogs' root the
// first time and shown again after.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/CommonDlg/CommonDlgTypes.h"

struct MonoImage;
struct MonoClass;

namespace AppLogic::MainScene::Novel
{
class GuiMsgBoxNovelNetSetting : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "group/gui/novel/GuiMsgBoxNovelNetSetting.prefab";
    static constexpr const char* kTogglePart = "Toggle";

    // Shows the box; the callback hears OK or Cancel once. Without a box (no root to put it
    // under, or no prefab) the answer is Cancel at once: nothing is downloaded on mobile data.
    static void Show(VqGUI::CommonDlg::CommonDlgCallBack callback);
    // The box while it lives, else null.
    static GuiMsgBoxNovelNetSetting* Instance();

    ~GuiMsgBoxNovelNetSetting() override;
    void OnDestroy();
    void ShowInner(VqGUI::CommonDlg::CommonDlgCallBack callback);
    void OnBtnOkClick();
    void OnBtnCancelClick();
    void Close();

    static MonoClass* Register(MonoImage* image);

private:
    static GuiMsgBoxNovelNetSetting* AddDlg();
    // The callback once, cleared before it runs (it may show the box again).
    void Answer(VqGUI::CommonDlg::EnumCommonDlgResult result);

    VqGUI::CommonDlg::CommonDlgCallBack m_Callback;
};
} // namespace AppLogic::MainScene::Novel
