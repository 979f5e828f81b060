// Info.plist and the embedded provisioning profile are read from the bundle folder, which a user
// can fill: any bytes must give facts or a refusal, never a read past the document.
#include "Platform/Application/BundleFacts.h"
#include "PlatformDependent/iPhonePlayer/iPhoneMobileProvisionUtil.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BundleFacts facts;
    std::string error;
    const bool parsed = facts.Parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (parsed != error.empty() || (!parsed && !facts.Values().empty()))
        __builtin_trap();
    for (const auto& [key, value] : facts.Values())
    {
        (void)facts.GetBool(key, false);
        (void)facts.GetInt(key, 0);
        (void)facts.GetStringList(key);
    }
    const std::unique_ptr<BundleFacts> profile = iPhoneMobileProvisionUtil::ParseEmbeddedProfile(
        std::string_view(reinterpret_cast<const char*>(data), size));
    const int mode = InstallModeFromProfile(profile.get());
    if (mode < 0 || mode > 4)
        __builtin_trap();
    return 0;
}
