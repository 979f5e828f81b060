/*
 * Turns a message pushed by the application server into one of the common dialogs. Registration
 * binds the handler to its message id, and each message then picks its box by the kind number
 * alone.
 */
#include "game/AppLogic/MsgDialogBoxHandler.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/Global/LogModule.h"
#include "game/Global/ServerText.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

namespace AppLogic
{
void MsgDialogBoxHandler::RegisterHandler()
{
    JoinAppConnection<NetMsg::MsgDialogBox, &MsgDialogBoxHandler::HandleStructMsg>("MsgDialogBoxHandler", kMessageId);
}

void MsgDialogBoxHandler::HandleStructMsg(std::shared_ptr<NetMsg::MsgDialogBox> msg)
{
    using VqGUI::CommonDlg::GuiCommonDlg;
    if (msg == nullptr)
        return;
    // The kind, never the text: it may carry account details.
    const int kind = static_cast<int>(msg->dlType);
    // A message without content still gets its box: the absent text is passed on as an empty
    // string.
    const std::string content = ServerText::Plain(msg->content.value_or(std::string()));
    LogModule::LogDebug("the application server asks for a message box of kind {0}", kind);
    switch (kind)
    {
    case 1:
        GuiCommonDlg::CloseWait(false);
        GuiCommonDlg::ShowOk(content, nullptr, std::string(), 0);
        return;
    case 2:
    case 3:
        GuiCommonDlg::CloseWait(false);
        GuiCommonDlg::ShowOkCancel(content, nullptr, std::string(), std::string(), std::string());
        return;
    // Kind 0, a negative kind or one from 4 up lands here, and the waiting dialog is not closed.
    default:
        GuiCommonDlg::ShowTip(content, kTipSeconds);
        return;
    }
}
} // namespace AppLogic
