// The common dialogs as the message handlers reach them: the transient tip, the waiting dialog,
// the ok dialog, the input ok/cancel question, the item tips and the update window. The windows themselves come with
// the GUI; until a view is set, every call becomes a log line.
#pragma once

#include "scripting-api/FormatArgument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GameLogic
{
class Item;
}

namespace DataConfig
{
inline namespace Behaviours
{
class ItemType;
}
} // namespace DataConfig

namespace VqGUI::CommonDlg
{
enum class EnumCommonDlgResult : int32_t
{
    Ok = 0,
    Cancel = 1,
    TimeOut = 2,
};
using CommonDlgCallBack = std::function<void(EnumCommonDlgResult)>;
// The result and the input dialog's text.
using CommonDlgCallBackEx = std::function<void(EnumCommonDlgResult, const std::string&)>;

// The no-network indicator, as far as the reachability watch looks at it.
struct NotNetworkPanel
{
    bool activeSelf = false;
    bool activeInHierarchy = false;
    // Set while a screen hides the indicator for now.
    bool HideTemp = false;
};

class ICommonDlgView
{
public:
    virtual ~ICommonDlgView() = default;
    virtual void ShowTip(const std::string& text, float seconds) = 0;
    virtual void CloseWait(bool immediately) = 0;
    virtual void ShowOk(const std::string& text, const std::function<void()>& onOk, const std::string& second,
                        int number) = 0;
    // The creature, equipment or item tip that suits the item.
    virtual void OpenItemTip(const std::shared_ptr<GameLogic::Item>& item) = 0;
    // Empty captions keep the dialog's own; the input starts empty and is cleared again when the
    // dialog closes, since it may hold a password.
    virtual void ShowInputOkCancel(const std::string& message, const CommonDlgCallBackEx& callback,
                                   const std::string& title, const std::string& okText,
                                   const std::string& cancelText) = 0;
    // The update window with the notes of a newer application (kind 0) or resource set (1).
    virtual void ShowAutoUpdate(const std::string& notesUrl, int kind) = 0;
    // Empty captions take the dialog's defaults; the title stays the prefab's when empty.
    virtual void ShowOkCancel(const std::string& message, const CommonDlgCallBack& callback, const std::string& title,
                              const std::string& okText, const std::string& cancelText) = 0;
    // The callback hears 2 when the time runs out.
    virtual void ShowWait(const std::string& message, const std::string& timeoutText, const CommonDlgCallBack& callback,
                          float timeoutSeconds, float timeoutTextSeconds) = 0;
    // Null when the holder has no such panel.
    virtual NotNetworkPanel* GetNotNetwork() = 0;
    virtual void SetNotNetworkActive(bool active) = 0;
};

class GuiCommonDlg
{
public:
    // The view stays owned by the caller; null returns to the log lines.
    static void SetView(ICommonDlgView* view);
    static void ShowTip(const std::string& text, float seconds);
    static void CloseWait(bool immediately);
    static void ShowOk(const std::string& text, const std::function<void()>& onOk, const std::string& second,
                       int number);
    static void OpenItemTip(const std::shared_ptr<GameLogic::Item>& item);
    static void ShowInputOkCancel(const std::string& message, const CommonDlgCallBackEx& callback,
                                  const std::string& title, const std::string& okText, const std::string& cancelText);
    static void ShowAutoUpdate(const std::string& notesUrl, int kind);
    static void ShowOkCancel(const std::string& message, const CommonDlgCallBack& callback, const std::string& title,
                             const std::string& okText, const std::string& cancelText);
    // The string-table form: the time-out text only when its id is not 0.
    static void ShowWait(int messageId, int timeoutTextId, const CommonDlgCallBack& callback, float timeoutSeconds,
                         float timeoutTextSeconds);
    // Whether a holder exists (a view is set): without one there are no panels to look at.
    static bool Exists();
    static NotNetworkPanel* GetNotNetwork();
    static void SetNotNetworkActive(bool active);
};
} // namespace VqGUI::CommonDlg

// The game's dialog shortcuts.
namespace ZQ
{
std::string GET_STR(int id);
// The item-type row of a type id (either item table), or null.
const DataConfig::ItemType* GetItemInfoByTypeId(uint32_t typeId);
// The string-table text of the id with "{0}", "{1}", ... replaced by the arguments, as a tip
// for 2 seconds.
void ADD_MSG(int id, const std::vector<std::string>& args = {});
void ADD_MSG(const std::string& text, const std::vector<std::string>& args = {});
void OpenTip(const std::shared_ptr<GameLogic::Item>& item);
// The ok dialog with the string-table text of the id, formatted with the arguments as a
// composite format ("{0}", "{1:D2}"); no arguments show the text unchanged, and a text that is
// no valid format is shown as it stands.
void ShowOk(int id, const std::vector<OrvaneEngine::FormatArgument>& args = {});
void ShowOk(const std::string& text, const std::vector<OrvaneEngine::FormatArgument>& args = {});
} // namespace ZQ
