// The platform's answers for the application's identity, from the bundle's Info.plist and its
// embedded provisioning profile.
#include "Platform/Application/BundleFacts.h"
#include "PlatformDependent/iPhonePlayer/iPhoneMobileProvisionUtil.h"
#include "Runtime/Misc/ApplicationInfo.h"

#include <mutex>

const std::string& ApplicationInfo::GetBundleIdentifier()
{
    if (m_BundleIdentifier.empty())
        m_BundleIdentifier = GetMainBundleFacts().Identifier();
    return m_BundleIdentifier;
}

const std::string& ApplicationInfo::GetVersion()
{
    if (m_Version.empty())
    {
        const BundleFacts& facts = GetMainBundleFacts();
        m_Version = facts.Has("CFBundleVersion") ? facts.Version() : facts.ShortVersion();
    }
    return m_Version;
}

int32_t ApplicationInfo::GetInstallMode()
{
    // The profile cannot change while the process runs, so it is read once, whatever number of
    // times the object is rebuilt.
    static std::once_flag s_Once;
    static int32_t s_InstallMode = 0;
    std::call_once(s_Once,
                   []
                   {
                       const std::unique_ptr<BundleFacts> profile = iPhoneMobileProvisionUtil::getMobileProvision();
                       s_InstallMode = InstallModeFromProfile(profile.get());
                   });
    m_InstallMode = s_InstallMode;
    return m_InstallMode;
}
