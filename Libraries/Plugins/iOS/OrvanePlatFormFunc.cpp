#include "Libraries/Plugins/iOS/OrvanePlatFormFunc.h"

#include "Platform/Application/SystemServices.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* Text(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

bool _OpenSystemSetDlg()
{
    const char* const kMobileDataSettings = "prefs:root=MOBILE_DATA_SETTINGS_ID";
    if (!SystemServices::CanOpenURL(kMobileDataSettings))
        return false;
    SystemServices::OpenURL(kMobileDataSettings);
    return true;
}

void _MessageBox(const char* title, const char* message)
{
    SystemServices::Alert alert;
    alert.title = Text(title);
    alert.message = Text(message);
    alert.cancelButton = "确定";
    SystemServices::ShowAlert(alert);
}

void _installApk(const char*)
{
    // The address is not logged either: manifest links often carry download credentials.
    printf_console("_installApk: over-the-air installs are not allowed; nothing was opened\n");
}

void _CopytoClipboard(const char* text)
{
    SystemServices::SetPasteboardString(Text(text));
}
