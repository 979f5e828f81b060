#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/LogModule.h"
#include "scripting-api/CompositeFormat.h"

#include <exception>

namespace VqGUI::CommonDlg
{
namespace
{
ICommonDlgView*& CommonDlgView()
{
    static ICommonDlgView* view = nullptr;
    return view;
}
} // namespace

void GuiCommonDlg::SetView(ICommonDlgView* view)
{
    CommonDlgView() = view;
}

void GuiCommonDlg::ShowTip(const std::string& text, float seconds)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowTip(text, seconds);
    else
        LogModule::LogDebug("tip: " + text);
}

void GuiCommonDlg::CloseWait(bool immediately)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->CloseWait(immediately);
    else
        LogModule::LogDebug("waiting dialog closed");
}

void GuiCommonDlg::ShowOk(const std::string& text, const std::function<void()>& onOk, const std::string& second,
                          int number)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowOk(text, onOk, second, number);
    else
        LogModule::LogDebug("ok dialog: " + text);
}

void GuiCommonDlg::OpenItemTip(const std::shared_ptr<GameLogic::Item>& item)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->OpenItemTip(item);
    else
        LogModule::LogDebug("item tip opened");
}
void GuiCommonDlg::ShowInputOkCancel(const std::string& message, const CommonDlgCallBackEx& callback,
                                     const std::string& title, const std::string& okText, const std::string& cancelText)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowInputOkCancel(message, callback, title, okText, cancelText);
    else
        LogModule::LogDebug("input dialog: " + message);
}

void GuiCommonDlg::ShowAutoUpdate(const std::string& notesUrl, int kind)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowAutoUpdate(notesUrl, kind);
    else
        LogModule::Info("update window: " + std::string(kind == 0 ? "application" : "resources") + " " + notesUrl);
}

void GuiCommonDlg::ShowOkCancel(const std::string& message, const CommonDlgCallBack& callback, const std::string& title,
                                const std::string& okText, const std::string& cancelText)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowOkCancel(message, callback, title, okText, cancelText);
    else
        LogModule::LogDebug("ok/cancel dialog: " + message);
}

void GuiCommonDlg::ShowWait(int messageId, int timeoutTextId, const CommonDlgCallBack& callback, float timeoutSeconds,
                            float timeoutTextSeconds)
{
    const std::string message = ZQ::GET_STR(messageId);
    const std::string timeoutText = timeoutTextId != 0 ? ZQ::GET_STR(timeoutTextId) : std::string();
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowWait(message, timeoutText, callback, timeoutSeconds, timeoutTextSeconds);
    else
        LogModule::LogDebug("waiting dialog: " + message);
}

bool GuiCommonDlg::Exists()
{
    return CommonDlgView() != nullptr;
}

NotNetworkPanel* GuiCommonDlg::GetNotNetwork()
{
    return CommonDlgView() != nullptr ? CommonDlgView()->GetNotNetwork() : nullptr;
}

void GuiCommonDlg::SetNotNetworkActive(bool active)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->SetNotNetworkActive(active);
}
} // namespace VqGUI::CommonDlg

namespace ZQ
{
std::string GET_STR(int id)
{
    return GameContent::Config::StrDefConfig::GetStrById(id);
}

const DataConfig::ItemType* GetItemInfoByTypeId(uint32_t typeId)
{
    return GameContent::Config::ItemTypeConfig::Get(typeId);
}

void ADD_MSG(int id, const std::vector<std::string>& args)
{
    ADD_MSG(GET_STR(id), args);
}

void ADD_MSG(const std::string& text, const std::vector<std::string>& args)
{
    std::string shown = text;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string mark = "{" + std::to_string(i) + "}";
        for (size_t at = shown.find(mark); at != std::string::npos; at = shown.find(mark, at + args[i].size()))
            shown.replace(at, mark.size(), args[i]);
    }
    VqGUI::CommonDlg::GuiCommonDlg::ShowTip(shown, 2.0f);
}

void ShowOk(int id, const std::vector<OrvaneEngine::FormatArgument>& args)
{
    ShowOk(GET_STR(id), args);
}

void ShowOk(const std::string& text, const std::vector<OrvaneEngine::FormatArgument>& args)
{
    std::string shown = text;
    if (!args.empty())
    {
        try
        {
            shown = OrvaneEngine::FormatComposite(text, args.data(), args.size());
        }
        catch (const std::exception&)
        {
            shown = text;
        }
    }
    VqGUI::CommonDlg::GuiCommonDlg::ShowOk(shown, nullptr, std::string(), 0);
}

void OpenTip(const std::shared_ptr<GameLogic::Item>& item)
{
    VqGUI::CommonDlg::GuiCommonDlg::OpenItemTip(item);
}
} // namespace ZQ
