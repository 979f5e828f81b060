#include "LogicCpp/Platform/Ios/PlatFormFunc.h"

#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Platform/Ios/DeviceUID.h"
#include "LogicCpp/Platform/Ios/PlatFormDiff.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <iconv.h>

namespace LogicCpp
{

namespace
{
float HostSystemVersion()
{
    return 7.0f;
}

int HostCameraStatus()
{
    return 3;
}

bool HostCanOpenURL(const char*)
{
    return false;
}

void HostSystemLog(const char* line)
{
    fprintf(stderr, "%s\n", line);
}

PlatformHooks s_Hooks;

void OnCameraAccess(bool granted)
{
    if (!granted)
        PlatFormFunc::SystemLog("Not granted access to %s", "vide");
    if (PlatFormFunc::Hooks().sendMessage != nullptr)
        PlatFormFunc::Hooks().sendMessage("GuiQRCodeLoginDlg", "OpenCamera", granted ? "success" : "error");
}

// UTF-8 to GB18030; false when the text cannot be converted.
bool ToGb18030(const std::string& text, std::string* out)
{
    iconv_t converter = iconv_open("GB18030", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string result(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* target = result.data();
    size_t outLeft = result.size();
    size_t done = iconv(converter, &in, &inLeft, &target, &outLeft);
    iconv_close(converter);
    if (done == static_cast<size_t>(-1) || inLeft != 0)
        return false;
    result.resize(result.size() - outLeft);
    out->swap(result);
    return true;
}
} // namespace

void PlatFormFunc::SetHooks(const PlatformHooks& hooks)
{
    s_Hooks = hooks;
}

const PlatformHooks& PlatFormFunc::Hooks()
{
    return s_Hooks;
}

void PlatFormFunc::SystemLog(const char* format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    PlatFormDiff::diff_vsprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    (s_Hooks.systemLog != nullptr ? s_Hooks.systemLog : HostSystemLog)(line);
}

const char* PlatFormFunc::GetSecurityPath() const
{
    return Singleton<AppManager>::Instance()->GetPersistentDataPath();
}

std::string PlatFormFunc::GetDeviceSn() const
{
    std::string uid = DeviceUID::uid();
    if (uid.empty())
        return std::string();
    std::string serial;
    if (!ToGb18030(uid, &serial))
    {
        SystemLog("========GetDeviceSn Except");
        SystemLog("========GetDeviceSn Except:%s", "the identifier has no GB18030 form");
        return std::string();
    }
    return serial;
}

bool PlatFormFunc::OpenSystemSetDlg() const
{
    const char* url = "prefs:root=MOBILE_DATA_SETTINGS_ID";
    bool (*canOpen)(const char*) = s_Hooks.canOpenURL != nullptr ? s_Hooks.canOpenURL : HostCanOpenURL;
    if (!canOpen(url))
        return false;
    if (s_Hooks.openURL != nullptr)
        s_Hooks.openURL(url);
    return true;
}

int PlatFormFunc::GetCameraStatus() const
{
    float version = (s_Hooks.systemVersion != nullptr ? s_Hooks.systemVersion : HostSystemVersion)();
    if (version < 7.0f)
        return 3; // older systems ask no permission
    int status =
        (s_Hooks.cameraAuthorizationStatus != nullptr ? s_Hooks.cameraAuthorizationStatus : HostCameraStatus)();
    switch (status)
    {
    case 0:
        if (s_Hooks.requestCameraAccess != nullptr)
            s_Hooks.requestCameraAccess(&OnCameraAccess);
        return 0;
    case 1:
        return 1;
    case 2:
        SystemLog("Denied");
        return 2;
    case 3:
        SystemLog("Authorized");
        return 3;
    default:
        SystemLog("Unknown authorization status");
        return status;
    }
}

} // namespace LogicCpp
