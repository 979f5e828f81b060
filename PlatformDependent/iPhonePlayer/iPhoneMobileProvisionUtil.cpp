#include "PlatformDependent/iPhonePlayer/iPhoneMobileProvisionUtil.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/BundleFacts.h"

#include <fstream>
#include <string>

std::unique_ptr<BundleFacts> iPhoneMobileProvisionUtil::ParseEmbeddedProfile(std::string_view envelope)
{
    // The envelope is read byte for byte (as Latin-1 text): the signature around the list is
    // binary and must not be decoded.
    const size_t begin = envelope.find("<plist");
    if (begin == std::string_view::npos)
        return nullptr;
    constexpr std::string_view kEnd = "</plist>";
    const size_t end = envelope.find(kEnd, begin);
    if (end == std::string_view::npos)
        return nullptr;
    std::string list(envelope.substr(begin, end - begin));
    list += kEnd;
    auto profile = std::make_unique<BundleFacts>();
    if (!profile->Parse(list))
        return nullptr;
    return profile;
}

std::unique_ptr<BundleFacts> iPhoneMobileProvisionUtil::getMobileProvision()
{
    const char* bundle = OrvaneApplicationDir();
    if (bundle == nullptr)
        return nullptr;
    std::ifstream in(std::string(bundle) + "/embedded.mobileprovision", std::ios::binary);
    if (!in)
        return nullptr;
    std::string envelope(BundleFacts::kMaxFileSize + 1, '\0');
    in.read(envelope.data(), static_cast<std::streamsize>(envelope.size()));
    envelope.resize(static_cast<size_t>(in.gcount()));
    if (envelope.size() > BundleFacts::kMaxFileSize)
        return nullptr;
    return ParseEmbeddedProfile(envelope);
}

int InstallModeFromProfile(const BundleFacts* profile)
{
    if (profile == nullptr)
        return 0;
    if (profile->Values().empty())
        return 1;
    if (profile->GetBool("ProvisionsAllDevices", false))
        return 4;
    if (!profile->GetStringList("ProvisionedDevices").empty())
    {
        const BundleFacts* entitlements = profile->GetDictionary("Entitlements");
        return entitlements != nullptr && entitlements->GetBool("get-task-allow", false) ? 2 : 3;
    }
    return 1;
}
