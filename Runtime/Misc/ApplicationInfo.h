#pragma once
// The application's identity: bundle identifier, version and how it was installed. The object
// lives from run-time initialisation to run-time clean-up; each value is asked of the platform
// on first query and cached (ApplicationInfoApple.cpp).
#include <cstdint>
#include <string>

class ApplicationInfo
{
public:
    const std::string& GetBundleIdentifier();
    // The bundle's version entry, or its short version string when that entry is missing.
    const std::string& GetVersion();
    // 0 store, 1 provisioned, 2 development, 3 ad hoc, 4 enterprise; determined once per process.
    int32_t GetInstallMode();

private:
    std::string m_BundleIdentifier;
    std::string m_Version;
    int32_t m_InstallMode = 0;
};

// Null before run-time initialisation and after run-time clean-up.
ApplicationInfo* GetApplicationInfo();
