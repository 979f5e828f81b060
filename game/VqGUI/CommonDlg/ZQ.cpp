#include "game/VqGUI/CommonDlg/ZQ.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/MonoException.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/CompositeFormat.h"

namespace ZQ
{
namespace
{
using VqGUI::CommonDlg::GuiCommonDlg;

constexpr float kTipSeconds = 2.0f;
constexpr float kWaitSeconds = 20.0f;
constexpr float kWaitTextSeconds = 1.0f;

std::vector<OrvaneEngine::FormatArgument> ZQTextArguments(const std::vector<std::string>& args)
{
    std::vector<OrvaneEngine::FormatArgument> converted;
    converted.reserve(args.size());
    for (const std::string& arg : args)
        converted.emplace_back(arg);
    return converted;
}
} // namespace

std::string GET_STR(int id)
{
    return GameContent::Config::StrDefConfig::GetStrById(id);
}

std::string Format(const std::string& format, const std::vector<OrvaneEngine::FormatArgument>& args)
{
    if (args.empty())
        return format;
    try
    {
        return OrvaneEngine::FormatComposite(format, args.data(), args.size());
    }
    catch (const MonoException& error)
    {
        // A text table row with a stray brace must not take a screen down with it.
        LogModule::Warn("ZQ: the text \"{0}\" is no valid format ({1}); shown as it stands", format,
                        error.GetMessage());
        return format;
    }
}

void ADD_MSG(int id, const std::vector<std::string>& args)
{
    ADD_MSG(GET_STR(id), args);
}

void ADD_MSG(const std::string& format, const std::vector<std::string>& args)
{
    GuiCommonDlg::ShowTip2(Format(format, ZQTextArguments(args)), kTipSeconds);
}

void AddMsg3(int id, const std::vector<std::string>& args)
{
    GuiCommonDlg::ShowTip3(Format(GET_STR(id), ZQTextArguments(args)), kTipSeconds);
}

void ShowTip(const std::string& text)
{
    GuiCommonDlg::ShowTip(text, kTipSeconds);
}

void CloseMsg()
{
    GuiCommonDlg::CloseTip2();
}

void ShowWait(const std::string& message)
{
    GuiCommonDlg::ShowWait(message, std::string(), nullptr, kWaitSeconds, kWaitTextSeconds);
}

void ShowWaitWithTimeoutCallback(const std::string& message, const VqGUI::CommonDlg::CommonDlgCallBack& onTimeout)
{
    GuiCommonDlg::ShowWait(message, std::string(), onTimeout, kWaitSeconds, kWaitTextSeconds);
}

void CloseWait()
{
    GuiCommonDlg::CloseWait(false);
}

void ShowOk(int id, const std::vector<OrvaneEngine::FormatArgument>& args)
{
    ShowOk(GET_STR(id), args);
}

void ShowOk(const std::string& format, const std::vector<OrvaneEngine::FormatArgument>& args)
{
    GuiCommonDlg::ShowOk(Format(format, args), nullptr, std::string(), 0);
}

void CloseOk()
{
    GuiCommonDlg::CloseOk();
}

void ShowOkCancel(const std::string& message, const VqGUI::CommonDlg::CommonDlgCallBack& callback)
{
    GuiCommonDlg::ShowOkCancel(message, callback, std::string(), std::string(), std::string());
}

void ShowWeb(const std::string& url, const std::string& title, AppLogic::EnumSubDlgAppCommon returnTo)
{
    CppMsg::CppMsgStrInfo info;
    info.infos = {url, title};
    AppLogic::AppMainScene::ShowAppCommonDlg(AppLogic::EnumSubDlgAppCommon::WebPage, &info, returnTo, false);
}

void ShowInstructionDlg(int index)
{
    CppMsg::CppMsgStrInfo info;
    info.infos = {std::to_string(index)};
    AppLogic::AppMainScene::ShowAppCommonDlg(AppLogic::EnumSubDlgAppCommon::Instructions, &info,
                                             AppLogic::EnumSubDlgAppCommon::CloseToMain, false);
}

void OpenTip(const std::shared_ptr<GameLogic::Item>& item)
{
    if (item)
        GuiCommonDlg::OpenItemTip(item);
}

void CloseTips()
{
    GuiCommonDlg::CloseItemTips();
}

const DataConfig::ItemType* GetItemInfoByTypeId(uint32_t typeId)
{
    return GameContent::Config::ItemTypeConfig::Get(typeId);
}
} // namespace ZQ
