/*
 * Answers script questions about the device by asking the device host, and marks files for backup
 * exclusion. Apart from the vendor identifier, which is kept after the first read, each getter
 * asks the host anew.
 */
#include "scripting-api/iOSDevice.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Misc/DeviceHost.h"
#include "scripting-api/Application.h"
#include "scripting-api/ScriptString.h"

#include <optional>

namespace OrvaneEngine::iOS
{
namespace
{
// No value means the device has not been asked yet. A null answer is kept as well, so it does not
// cause a second read.
std::optional<std::string> s_VendorIdentifier;

// Building a std::string from a null pointer is undefined, so null text is replaced before the
// conversion.
const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

int Device::get_generation()
{
    return GetDeviceHost().GetDeviceGeneration();
}

std::string Device::get_systemVersion()
{
    return OrEmpty(GetDeviceHost().GetSystemVersion());
}

std::string Device::get_vendorIdentifier()
{
    if (!s_VendorIdentifier)
        s_VendorIdentifier = OrEmpty(GetDeviceHost().GetVendorIdentifier());
    return *s_VendorIdentifier;
}

std::string Device::get_advertisingIdentifier()
{
    const std::string identifier = OrEmpty(GetDeviceHost().GetAdvertisingIdentifier());
    // The callback runs before the return, so a script's handler has seen the identifier by the
    // time the caller gets it.
    Application::InvokeOnAdvertisingIdentifierCallback(identifier, get_advertisingTrackingEnabled());
    return identifier;
}

bool Device::get_advertisingTrackingEnabled()
{
    return GetDeviceHost().IsAdvertisingTrackingEnabled();
}

void Device::SetNoBackupFlag(const std::string& path)
{
    OrvaneUpdateNoBackupFlag(path.c_str(), 1);
}

void Device::ResetNoBackupFlag(const std::string& path)
{
    OrvaneUpdateNoBackupFlag(path.c_str(), 0);
}

void Device::ResetForTests()
{
    s_VendorIdentifier.reset();
}

void Device::Register()
{
    // The advertising getter is bound as "GetAdvertisingIdentifier", unlike its C++ name.
    InternalCallBinder<void>("OrvaneEngine.iOS.Device")
        .Static<&get_generation>("get_generation")
        .Static<ScriptStringNative<&get_systemVersion>>("get_systemVersion")
        .Static<ScriptStringNative<&get_vendorIdentifier>>("get_vendorIdentifier")
        .Static<ScriptStringNative<&get_advertisingIdentifier>>("GetAdvertisingIdentifier")
        .Static<&get_advertisingTrackingEnabled>("get_advertisingTrackingEnabled")
        .Static<ScriptStringNative<&SetNoBackupFlag>>("SetNoBackupFlag")
        .Static<ScriptStringNative<&ResetNoBackupFlag>>("ResetNoBackupFlag");
}
} // namespace OrvaneEngine::iOS
