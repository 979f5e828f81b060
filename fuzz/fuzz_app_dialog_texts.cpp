// The texts the app's dialogs show come from the string table, the update server's notes page
// and the callers' arguments. Whatever they hold: a composite format with its arguments never
// throws and gives either its formatting or the format itself; the notes window shows a
// well-formed head of the notes within its limit, or nothing; a countdown caption is the
// button text alone below one second.
//
// Input: a selector byte, then for formats "format\0arg\0arg..." (an argument of 1 to 4 digits
// after '#' is a number), for notes the bytes of the page, for captions "format\0button\0" and a
// four-byte second count; for the application server's settings the bytes of the debug file or
// of the asset text.
#include "Runtime/Utilities/UTF8.h"
#include "fuzz/FuzzGameFolders.h"
#include "game/AppLogic/AppServerSettings.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/CommonDlg/UpdateWindows.h"
#include "game/VqGUI/CommonDlg/ZQ.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace AppDialogTextsFuzz
{
std::vector<std::string> SplitZeros(const uint8_t* data, size_t size)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back().push_back(static_cast<char>(data[i]));
    }
    return parts;
}

void Formats(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = SplitZeros(data, size);
    std::vector<OrvaneEngine::FormatArgument> args;
    for (size_t i = 1; i < parts.size() && args.size() < 8; ++i)
    {
        const std::string& part = parts[i];
        if (part.size() >= 2 && part.size() <= 5 && part[0] == '#' &&
            part.find_first_not_of("0123456789", 1) == std::string::npos)
            args.emplace_back(std::atoi(part.c_str() + 1));
        else
            args.emplace_back(part);
    }
    const std::string shown = ZQ::Format(parts[0], args);
    if (args.empty() && shown != parts[0])
        abort();
}

void Notes(const uint8_t* data, size_t size)
{
    const std::string notes(reinterpret_cast<const char*>(data), size);
    const std::string shown = VqGUI::CommonDlg::AutoUpdateWnd::NotesShown(notes);
    if (shown.size() > notes.size() || notes.compare(0, shown.size(), shown) != 0)
        abort();
    if (UTF16UnitCount(shown) > VqGUI::CommonDlg::AutoUpdateWnd::kNotesLimit)
        abort();
    // What is shown converts without a replacement character.
    for (const char16_t unit : UTF8ToUTF16Units(shown))
        if (unit == 0xFFFD && shown.find("\xEF\xBF\xBD") == std::string::npos)
            abort();
    // A cut only happens at the limit.
    if (!shown.empty() && shown.size() < notes.size() &&
        UTF16UnitCount(shown) + 2 <= VqGUI::CommonDlg::AutoUpdateWnd::kNotesLimit)
        abort();
}

void Captions(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    int32_t seconds = 0;
    std::memcpy(&seconds, data, 4);
    const std::vector<std::string> parts = SplitZeros(data + 4, size - 4);
    GameContent::Config::StrDefConfig::SetStr(10302, parts[0]);
    GameContent::Config::StrDefConfig::SetStr(10300, "OK");
    const std::string button = parts.size() > 1 ? parts[1] : std::string();
    const std::string caption = VqGUI::CommonDlg::CountdownCaption::CaptionText(button, seconds);
    if (seconds < 1 && caption != (button.empty() ? "OK" : button))
        abort();
}
// A read fills the endpoint with a port of 1 to 65535, or leaves it as it was.
void CheckSettingsRead(AppLogic::AppServerSettingsRead read, const AppLogic::AppServerEndpoint& endpoint)
{
    const bool untouched = endpoint.ip == "kept" && endpoint.port == 7;
    if (read == AppLogic::AppServerSettingsRead::Read ? endpoint.port < 1 || endpoint.port > 65535 : !untouched)
        abort();
}

void ServerSettings(const uint8_t* data, size_t size, bool asset)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    AppLogic::AppServerEndpoint endpoint{"kept", 7};
    std::string error;
    const AppLogic::AppServerSettingsRead read =
        asset ? AppLogic::ReadAppServerAsset(text, endpoint, error)
              : AppLogic::ReadAppServerLines(AppLogic::SplitSettingsLines(text), endpoint, error);
    CheckSettingsRead(read, endpoint);
    if (read == AppLogic::AppServerSettingsRead::Refused && error.empty())
        abort();
}
} // namespace AppDialogTextsFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace AppDialogTextsFuzz;
    QuietGameFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AppDialogTextsFuzz;
    if (size == 0)
        return 0;
    switch (data[0] % 5)
    {
    case 0:
        Formats(data + 1, size - 1);
        break;
    case 1:
        Notes(data + 1, size - 1);
        break;
    case 2:
        Captions(data + 1, size - 1);
        break;
    default:
        ServerSettings(data + 1, size - 1, data[0] % 5 == 4);
        break;
    }
    return 0;
}
