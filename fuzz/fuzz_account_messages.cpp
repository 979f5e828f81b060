// The application server's pushed account messages as the network could deliver them, read by
// the behaviours' codec and handed to their handlers: security notices (106), message boxes
// (109) and the device question (150). A message reads or fails with a codec error; what reads
// is handled without a crash: every notice of a read 106 is stored (all of them, newest first),
// a box shows exactly one dialog (the text it showed holds every character of the server's, no
// markup), and the device question is answered or dropped. Input: one byte choosing the
// message, then its payload; the first selector builds a notice message from a seed instead
// (10,000 entries when the seed starts with 0xFF). The lock answers (101, 103, 105, 41, 43) read
// the same way and give their row text and refusal text for any time and code.
#include "GameMessages.h"
#include "Runtime/Utilities/UTF8.h"
#include "fuzz/FuzzGameFolders.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/Login/MsgSynDeviceInfoHandler.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/MainScene/SecretTool/GuiSecretLockPanels.h"
#include "game/AppLogic/MainScene/SecretTool/SecretToolErrorCodeTranslate.h"
#include "game/AppLogic/MsgDialogBoxHandler.h"
#include "game/AppLogic/MsgSecureNotifyHandler.h"
#include "game/Global/GameLog.h"
#include "game/Global/ServerText.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace AccountMessagesFuzz
{
// The dialogs a handler asks for, counted.
class CountingDialogs : public VqGUI::CommonDlg::ICommonDlgView
{
public:
    void ShowTip(const std::string& text, float) override { Shown(text); }
    void CloseWait(bool) override { ++closes; }
    void ShowOk(const std::string& text, const std::function<void()>&, const std::string&, int) override
    {
        Shown(text);
    }
    void OpenItemTip(const std::shared_ptr<GameLogic::Item>&) override {}
    void ShowInputOkCancel(const std::string&, const VqGUI::CommonDlg::CommonDlgCallBackEx&, const std::string&,
                           const std::string&, const std::string&) override
    {
    }
    void ShowAutoUpdate(const std::string&, int) override {}
    void ShowOkCancel(const std::string& text, const VqGUI::CommonDlg::CommonDlgCallBack&, const std::string&,
                      const std::string&, const std::string&) override
    {
        Shown(text);
    }
    void ShowWait(const std::string&, const std::string&, const VqGUI::CommonDlg::CommonDlgCallBack&, float,
                  float) override
    {
    }
    VqGUI::CommonDlg::NotNetworkPanel* GetNotNetwork() override { return nullptr; }
    void SetNotNetworkActive(bool) override {}

    void Shown(const std::string& text)
    {
        ++shown;
        last = text;
    }
    int shown = 0;
    int closes = 0;
    std::string last;
};

// What a message box shows of a server's text: well-formed UTF-8 in which every '<' is followed
// by the zero-width space that keeps a tag from forming, and no longer than the neutraliser's
// bound.
bool ShowsAsPlainText(const std::string& shown)
{
    if (!IsWellFormedUTF8(shown) || UTF8CodePointCount(shown) > ServerText::kMaxCharacters * 2 + 1)
        return false;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] == '<' && shown.compare(i + 1, 3, "\xE2\x80\x8B") != 0)
            return false;
    return true;
}

AppLogic::MainScene::SafetyNotice::SafetyNoticeData& Store()
{
    return *Singleton<AppLogic::AppManager>::Get()->Notices();
}

void Notices(std::shared_ptr<NetMsg::MsgSecureNotifyS2C> message)
{
    const size_t before = Store().Notices().size();
    size_t entries = 0;
    for (const auto& info : message->info)
        entries += info != nullptr;
    AppLogic::MsgSecureNotifyHandler::HandleStructMsg(message);
    const auto& held = Store().Notices();
    // Every entry is kept, newest first, up to the store's cap.
    const size_t cap = AppLogic::MainScene::SafetyNotice::SafetyNoticeData::kMaxNotices;
    if (held.size() != std::min(before + entries, cap))
        std::abort();
    for (size_t i = 1; i < held.size(); ++i)
        if (held[i - 1].SortKey() < held[i].SortKey())
            std::abort();
}

// Many notices from a seed: type, passport length and time stamp drawn from the bytes.
void ManyNotices(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    // 0xFF asks for the largest batch; other seeds stay small so the fuzzer keeps its pace.
    const size_t count = data[0] == 0xFF ? 10000 : data[1] % 64;
    auto message = std::make_shared<NetMsg::MsgSecureNotifyS2C>();
    uint32_t state = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        state = (state ^ data[i]) * 16777619u;
    for (size_t i = 0; i < count; ++i)
    {
        state = state * 1664525u + 1013904223u;
        auto info = std::make_shared<NetMsg::SecureNotifyInfo>();
        info->type = static_cast<int32_t>(state >> 24) - 128;
        info->timeStamp = state;
        info->passport = std::string(state % 5, 'p');
        if (state % 7 == 0)
            info->param.reset();
        message->info.push_back(info);
    }
    Notices(message);
}

// A lock answer's values as the dialog shows them: never an empty text, whatever the server sent.
void LockAnswer(int kind, std::string_view payload)
{
    using AppLogic::MainScene::SecretTool::GuiGameLockPanel;
    using T = AppLogic::MainScene::SecretTool::SecretToolErrorCodeTranslate;
    AOTDataConfig codec;
    std::string text;
    switch (kind)
    {
    case 0:
        text = GuiGameLockPanel::ShowTextFor(codec.Deserialize<NetMsg::MsgQueryLockStatusS2C>(payload)->RemainTime);
        break;
    case 1:
    {
        auto reply = codec.Deserialize<NetMsg::MsgLockGameS2C>(payload);
        text = GuiGameLockPanel::ShowTextFor(reply->RemainTime) +
               T::TranslateLockGameErrorCode(static_cast<int>(reply->rtCode));
        break;
    }
    case 2:
        text = T::TranslateUnLockGameErrorCode(
            static_cast<int>(codec.Deserialize<NetMsg::MsgUnlockGameS2C>(payload)->rtCode));
        break;
    case 3:
    {
        auto reply = codec.Deserialize<NetMsg::MsgSetLogonLockS2C>(payload);
        text = T::TranslateLockLogonLockErrorcode(reply->returnValue ? reply->returnValue->errcode : 0);
        break;
    }
    default:
    {
        auto reply = codec.Deserialize<NetMsg::MsgClearLogonLockS2C>(payload);
        text = T::TranslateUnLockLogonLockErrorcode(reply->returnValue ? reply->returnValue->errcode : 0);
        break;
    }
    }
    if (text.empty())
        std::abort();
}
} // namespace AccountMessagesFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace AccountMessagesFuzz;
    QuietGameFolders();
    SetGameLogSink([](GameLogLevel, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AccountMessagesFuzz;
    if (size == 0)
        return 0;
    CountingDialogs dialogs;
    VqGUI::CommonDlg::GuiCommonDlg::SetView(&dialogs);
    const std::string_view payload(reinterpret_cast<const char*>(data + 1), size - 1);
    AOTDataConfig codec;
    try
    {
        switch (data[0] % 9)
        {
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            LockAnswer(data[0] % 9 - 4, payload);
            break;
        case 0:
            ManyNotices(data + 1, size - 1);
            break;
        case 1:
            Notices(codec.Deserialize<NetMsg::MsgSecureNotifyS2C>(payload));
            break;
        case 2:
        {
            auto box = codec.Deserialize<NetMsg::MsgDialogBox>(payload);
            AppLogic::MsgDialogBoxHandler::HandleStructMsg(box);
            if (dialogs.shown != 1 || !ShowsAsPlainText(dialogs.last) ||
                dialogs.last != ServerText::Plain(box->content.value_or(std::string())))
                std::abort();
            break;
        }
        default:
            // No connection in the fuzz program: the answer is dropped, the message untouched.
            AppLogic::MainScene::Login::MsgSynDeviceInfoHandler::HandleNetMsg(
                codec.Deserialize<NetMsg::MsgSynDeviceInfo>(payload));
            break;
        }
    }
    catch (const ProtoException&)
    {
    }
    VqGUI::CommonDlg::GuiCommonDlg::SetView(nullptr);
    // The store would only grow across inputs.
    Singleton<AppLogic::AppManager>::Release();
    return 0;
}
