// The game code's static facade: user texts from the string table, one-call shortcuts to the
// common dialogs with fixed defaults, the item tips, two app-common dialogs of the main scene,
// and the fields of a character's packed look value. It keeps no state.
#pragma once

#include "game/AppLogic/EnumSubDlg.h"
#include "game/VqGUI/CommonDlg/CommonDlgTypes.h"
#include "scripting-api/FormatArgument.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

namespace ZQ
{
// ---- Texts ----
std::string GET_STR(int id);
// A composite format ("{0}", "{1:D2}") with the arguments. No arguments leave the text as it
// is; a text that is no valid format is shown as it stands, with one warning.
std::string Format(const std::string& format, const std::vector<OrvaneEngine::FormatArgument>& args);
// A text table row's count choices made: each "{N?one|other}" becomes "one" when argument N is the
// count 1 (a whole number, or the text "1") and "other" otherwise, so a row reads "1 day" and
// "2 days"; either branch may hold "{N}". Everything else, escaped braces included, stays. Format
// does this first.
std::string ChooseCounts(std::string_view format, const std::vector<OrvaneEngine::FormatArgument>& args);

// ---- Tips (2 seconds) ----
// In the second tip dialog.
void ADD_MSG(int id, const std::vector<std::string>& args = {});
void ADD_MSG(const std::string& format, const std::vector<std::string>& args = {});
// In the third tip dialog.
void AddMsg3(int id, const std::vector<std::string>& args = {});
// Unformatted, in the first tip dialog.
void ShowTip(const std::string& text);
void CloseMsg();

// ---- Wait dialog: 20 s, then 1 s of an empty time-out text ----
void ShowWait(const std::string& message);
void ShowWaitWithTimeoutCallback(const std::string& message, const VqGUI::CommonDlg::CommonDlgCallBack& onTimeout);
void CloseWait();

// ---- Ok and ok/cancel ----
void ShowOk(int id, const std::vector<OrvaneEngine::FormatArgument>& args = {});
void ShowOk(const std::string& format, const std::vector<OrvaneEngine::FormatArgument>& args = {});
void CloseOk();
// The prefab's title and the default captions (10300, 10301).
void ShowOkCancel(const std::string& message, const VqGUI::CommonDlg::CommonDlgCallBack& callback);

// ---- App-common dialogs of the main scene ----
void ShowWeb(const std::string& url, const std::string& title, AppLogic::EnumSubDlgAppCommon returnTo);
void ShowInstructionDlg(int index);

// ---- Item tips and tables ----
void OpenTip(const std::shared_ptr<GameLogic::Item>& item);
void CloseTips();
// The item-type row of a type id (either item table), or null.
const DataConfig::ItemType* GetItemInfoByTypeId(uint32_t typeId);

// ---- Look values, unsigned ----
constexpr uint32_t GetLookField(uint32_t look)
{
    return look % 10000u;
}
constexpr uint32_t GetFaceField(uint32_t look)
{
    return (look / 10000u) % 1000u;
}
constexpr uint32_t GetSexField(uint32_t look)
{
    return look % 10u;
}
constexpr uint32_t GetTransformLookField(uint32_t look)
{
    return look / 10000000u;
}
} // namespace ZQ
