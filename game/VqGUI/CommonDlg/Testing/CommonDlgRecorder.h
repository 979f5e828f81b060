/*
 * Stands in for the holder, so a test can check which dialogs game code asked for without loading
 * a prefab. The static calls of GuiCommonDlg arrive here as long as the object lives, and each
 * recorded one adds to the same list in call order. Callbacks are kept and never run from here:
 * the test calls them itself to play the player's answer. A later call of the same kind replaces
 * the kept callback.
 */
#pragma once
// A recording view of the common dialogs: every call as one line, "tip:text", "ok:text",
// "update:url/kind", ...; installed while alive.
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

#include <string>
#include <vector>

class CommonDlgRecorder : public VqGUI::CommonDlg::ICommonDlgView
{
public:
    // Registers this very address, which is why copying is deleted below. The destructor sets null
    // whatever view is installed, so a second recorder that ends first also ends the recording of
    // the first.
    CommonDlgRecorder() { VqGUI::CommonDlg::GuiCommonDlg::SetView(this); }
    ~CommonDlgRecorder() override { VqGUI::CommonDlg::GuiCommonDlg::SetView(nullptr); }
    CommonDlgRecorder(const CommonDlgRecorder&) = delete;
    CommonDlgRecorder& operator=(const CommonDlgRecorder&) = delete;

    // ShowTip2 is not overridden, so the second tip is recorded here as "tip:" too.
    void ShowTip(const std::string& text, float) override { lines.push_back("tip:" + text); }
    void CloseWait(bool) override { lines.push_back("closewait"); }
    void ShowOk(const std::string& text, const std::function<void()>& onOk, const std::string&, int) override
    {
        lines.push_back("ok:" + text);
        okCallback = onOk;
    }
    void OpenItemTip(const std::shared_ptr<GameLogic::Item>&) override { lines.push_back("itemtip"); }
    void ShowInputOkCancel(const std::string& message, const VqGUI::CommonDlg::CommonDlgCallBackEx&, const std::string&,
                           const std::string&, const std::string&) override
    {
        lines.push_back("input:" + message);
    }
    void ShowAutoUpdate(const std::string& notesUrl, int kind) override
    {
        // A url "notes" with kind 2 becomes "update:notes/2".
        lines.push_back("update:" + notesUrl + "/" + std::to_string(kind));
    }
    // Records "okcancel:message/title/ok/cancel" and keeps the callback to answer with.
    void ShowOkCancel(const std::string& message, const VqGUI::CommonDlg::CommonDlgCallBack& callback,
                      const std::string& title, const std::string& okText, const std::string& cancelText) override
    {
        lines.push_back("okcancel:" + message + "/" + title + "/" + okText + "/" + cancelText);
        okCancelCallback = callback;
    }
    // Records "wait:message/time-out text/seconds/text seconds".
    void ShowWait(const std::string& message, const std::string& timeoutText,
                  const VqGUI::CommonDlg::CommonDlgCallBack& callback, float timeoutSeconds,
                  float timeoutTextSeconds) override
    {
        // std::to_string writes a float with six decimals: 20 and 1 seconds end the line as
        // "/20.000000/1.000000".
        lines.push_back("wait:" + message + "/" + timeoutText + "/" + std::to_string(timeoutSeconds) + "/" +
                        std::to_string(timeoutTextSeconds));
        waitCallback = callback;
    }
    void CloseOkCancel() override { lines.push_back("closeokcancel"); }
    VqGUI::CommonDlg::NotNetworkPanel* GetNotNetwork() override { return hasNotNetwork ? &notNetwork : nullptr; }
    void SetNotNetworkActive(bool active) override
    {
        lines.push_back(active ? "nonet:show" : "nonet:hide");
        // The state changes even while hasNotNetwork is false; GetNotNetwork then still returns
        // null.
        notNetwork.activeSelf = active;
        notNetwork.activeInHierarchy = active;
    }

    std::vector<std::string> lines;
    VqGUI::CommonDlg::CommonDlgCallBack okCancelCallback;
    VqGUI::CommonDlg::CommonDlgCallBack waitCallback;
    std::function<void()> okCallback;
    bool hasNotNetwork = false;
    VqGUI::CommonDlg::NotNetworkPanel notNetwork;
};
