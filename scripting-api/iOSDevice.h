#pragma once
// OrvaneEngine.iOS.Device: the device's generation, system version, identifiers and the
// backup-exclusion flag of the app's files.
#include <string>

namespace OrvaneEngine::iOS
{
struct Device
{
    static int get_generation();
    static std::string get_systemVersion();
    // Read from the device once, then kept.
    static std::string get_vendorIdentifier();
    // Also hands the identifier and the tracking flag to the script's registered callback.
    static std::string get_advertisingIdentifier();
    static bool get_advertisingTrackingEnabled();
    // Set or remove the file's no-backup attribute (nothing where the file system has none).
    static void SetNoBackupFlag(const std::string& path);
    static void ResetNoBackupFlag(const std::string& path);

    static void ResetForTests();
    static void Register();
};
} // namespace OrvaneEngine::iOS
