#pragma once
// A recording view of the common dialogs: every call as one line, "tip:text", "ok:text",
// "update:url/kind", ...; installed while alive.
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

#include <string>
#include <vector>

class CommonDlgRecorder : public VqGUI::CommonDlg::ICommonDlgView
{
public:
    CommonDlgRecorder() { VqGUI::CommonDlg::GuiCommonDlg::SetView(this); }
    ~CommonDlgRecorder() override { VqGUI::CommonDlg::GuiCommonDlg::SetView(nullptr); }
    CommonDlgRecorder(const CommonDlgRecorder&) = delete;
    CommonDlgRecorder& operator=(const CommonDlgRecorder&) = delete;

    void ShowTip(const std::string& text, float) override { lines.push_back("tip:" + text); }
    void CloseWait(bool) override { lines.push_back("closewait"); }
    void ShowOk(const std::string& text, const std::function<void()>&, const std::string&, int) override
    {
        lines.push_back("ok:" + text);
    }
    void OpenItemTip(const std::shared_ptr<GameLogic::Item>&) override { lines.push_back("itemtip"); }
    void ShowInputOkCancel(const std::string& message, const VqGUI::CommonDlg::CommonDlgCallBackEx&, const std::string&,
                           const std::string&, const std::string&) override
    {
        lines.push_back("input:" + message);
    }
    void ShowAutoUpdate(const std::string& notesUrl, int kind) override
    {
        lines.push_back("update:" + notesUrl + "/" + std::to_string(kind));
    }

    std::vector<std::string> lines;
};
