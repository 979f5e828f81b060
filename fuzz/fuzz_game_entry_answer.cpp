// The entry answers of the native library (bridge 114) into the game-server login, their codes
// into the error translator, and the server statistics into their reader. Input: the first byte
// picks the reader (the answer, one code, the statistics), the rest is the answer's strings, one
// a line, or the code or the file. The login takes any count, any ports and
// any numbers: it ends with a dialog, a connect that has no connection to use, or nothing.
#include "GameMessages.h"
#include "fuzz/FuzzGameFolders.h"
#include "game/Data/GetXML2.h"
#include "game/GameLogic/Login/GameCtrler.h"
#include "game/GameLogic/Login/TranslateLoginGameErrorCode.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace GameEntryAnswerFuzz
{
// Takes every dialog and shows nothing.
class SilentDialogs : public VqGUI::CommonDlg::ICommonDlgView
{
public:
    void ShowTip(const std::string&, float) override {}
    void CloseWait(bool) override {}
    void ShowOk(const std::string&, const std::function<void()>&, const std::string&, int) override {}
    void OpenItemTip(const std::shared_ptr<GameLogic::Item>&) override {}
    void ShowInputOkCancel(const std::string&, const VqGUI::CommonDlg::CommonDlgCallBackEx&, const std::string&,
                           const std::string&, const std::string&) override
    {
    }
    void ShowAutoUpdate(const std::string&, int) override {}
    void ShowOkCancel(const std::string&, const VqGUI::CommonDlg::CommonDlgCallBack&, const std::string&,
                      const std::string&, const std::string&) override
    {
    }
    void ShowWait(const std::string&, const std::string&, const VqGUI::CommonDlg::CommonDlgCallBack&, float,
                  float) override
    {
    }
    VqGUI::CommonDlg::NotNetworkPanel* GetNotNetwork() override { return nullptr; }
    void SetNotNetworkActive(bool) override {}
};
} // namespace GameEntryAnswerFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GameEntryAnswerFuzz;
    QuietGameFolders();
    SetGameLogSink([](GameLogLevel, const std::string&) {});
    if (size < 1 || size > 8192)
        return 0;
    static SilentDialogs dialogs;
    VqGUI::CommonDlg::GuiCommonDlg::SetView(&dialogs);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 3 == 1)
    {
        (void)GameLogic::Login::TranslateLoginGameErrorCode::TransLGErrorCode(text);
        return 0;
    }
    if (data[0] % 3 == 2)
    {
        Data::GetXML2 loads;
        loads.SetOnlineStatData(text);
        // A nameless line never gives a load: its fields are too few or not numbers.
        if (loads.GetOnlineStat(std::string()) < Data::GetXML2::kUnknownLoad)
            std::abort();
        return 0;
    }
    auto answer = std::make_shared<CppMsg::CppMsgStrInfo>();
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t end = text.find('\n', start);
        answer->infos.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    GameLogic::Login::GameCtrler ctrl;
    ctrl.OnConnectGameServerReqResult(answer);
    if (ctrl.FirstPort() < 0 || ctrl.FirstPort() > 65535 || ctrl.SecondPort() < 0 || ctrl.SecondPort() > 65535 ||
        ctrl.Attempt() < 0 || ctrl.Attempt() > 1)
        std::abort();
    return 0;
}
