// The main dialog (main-scene dialog 1): the current passport in its panel, a collapsible list
// of the other bound passports, or the no-passport panel when none is bound; it carries the
// main frame. Each showing draws the cached list at once and asks the server for a fresh one,
// whose arrival refreshes the dialog again.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/AppFrame.h"
#include "scripting-api/GameObjectRef.h"

#include <string>
#include <vector>

namespace AppLogic::MainScene
{
class GUIAppMainDlg : public GUIBaseWindow
{
public:
    static constexpr int kFrameRate = 15;
    static constexpr float kDefaultRowHeight = 129.0f;

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Leave() override {}

    void ReflashPassportInfo();
    void AddInfoToList(const std::string& shownName);
    void BtnShowListClick();
    void BtnCollapseClick();
    void BtnQrCodeClick();

    bool IsInitialising() const { return m_Initialising; }
    const std::vector<OrvaneEngine::GameObjectRef>& Rows() const { return m_Rows; }

    static MonoClass* Register(MonoImage* image);

private:
    void SetListOpen(bool open);

    std::vector<OrvaneEngine::GameObjectRef> m_Rows;
    bool m_RowsMade = false;
    bool m_Initialising = false;
    bool m_Listening = false;
    FramePanels m_Frame;
};
} // namespace AppLogic::MainScene
