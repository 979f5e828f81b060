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

bool IsCountOne(const OrvaneEngine::FormatArgument& arg)
{
    using Kind = OrvaneEngine::FormatArgument::Kind;
    switch (arg.GetKind())
    {
    case Kind::Signed:
        return arg.GetSigned() == 1;
    case Kind::Unsigned:
        return arg.GetUnsigned() == 1;
    case Kind::Single:
    case Kind::Double:
        return arg.GetFloating() == 1.0;
    case Kind::Text:
        return arg.GetText() == "1";
    default:
        return false;
    }
}

// The end of the choice that starts at format[open] ("{N?"): the index of its closing brace, past
// the braces its branches hold, or npos when it does not close.
size_t ChoiceEnd(std::string_view format, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < format.size(); ++i)
    {
        if (format[i] == '{')
            ++depth;
        else if (format[i] == '}' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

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

std::string ChooseCounts(std::string_view format, const std::vector<OrvaneEngine::FormatArgument>& args)
{
    std::string out;
    out.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i)
    {
        const char c = format[i];
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c)
        {
            out.append(2, c);
            ++i;
            continue;
        }
        size_t digits = i + 1;
        while (c == '{' && digits < format.size() && digits - i <= 3 && format[digits] >= '0' && format[digits] <= '9')
            ++digits;
        const size_t end = digits > i + 1 && digits < format.size() && format[digits] == '?' ? ChoiceEnd(format, i)
                                                                                             : std::string_view::npos;
        const std::string_view branches =
            end != std::string_view::npos ? format.substr(digits + 1, end - digits - 1) : std::string_view();
        const size_t bar = branches.find('|');
        if (end == std::string_view::npos || bar == std::string_view::npos)
        {
            out.push_back(c);
            continue;
        }
        size_t index = 0;
        for (size_t d = i + 1; d < digits; ++d)
            index = index * 10 + static_cast<size_t>(format[d] - '0');
        const bool one = index < args.size() && IsCountOne(args[index]);
        out.append(one ? branches.substr(0, bar) : branches.substr(bar + 1));
        i = end;
    }
    return out;
}

std::string Format(const std::string& format, const std::vector<OrvaneEngine::FormatArgument>& args)
{
    if (args.empty())
        return format;
    try
    {
        return OrvaneEngine::FormatComposite(ChooseCounts(format, args), args.data(), args.size());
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
