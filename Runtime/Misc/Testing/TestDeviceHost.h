#pragma once
// Test host: the device host a test registers in place of the application. Its facts are
// fields; the ads calls it receives go into a journal ("ads <call> <argument>"). Registers
// itself while it lives.
#include "Runtime/Misc/DeviceHost.h"

#include <cstdio>
#include <string>
#include <vector>

class TestDeviceHost : public DeviceHost
{
public:
    TestDeviceHost() { SetDeviceHost(this); }
    ~TestDeviceHost() override { SetDeviceHost(nullptr); }
    TestDeviceHost(const TestDeviceHost&) = delete;
    TestDeviceHost& operator=(const TestDeviceHost&) = delete;

    std::string advertisingIdentifier;
    bool trackingEnabled = false;
    std::string deviceUniqueIdentifier;
    // The answer to every system version asked about.
    bool newerSystem = false;
    bool canShowAds = false;
    int generation = 0;
    std::string systemVersion;
    std::string vendorIdentifier;
    // How many times the vendor identifier was read.
    int vendorReads = 0;
    bool activityIndicator = false;
    std::vector<std::string> calls;

    const char* GetAdvertisingIdentifier() override { return advertisingIdentifier.c_str(); }
    bool IsAdvertisingTrackingEnabled() override { return trackingEnabled; }
    const char* GetDeviceUniqueIdentifier() override { return deviceUniqueIdentifier.c_str(); }
    bool IsSystemVersionAtLeast(const char*) override { return newerSystem; }
    int GetDeviceGeneration() override { return generation; }
    const char* GetSystemVersion() override { return systemVersion.c_str(); }
    const char* GetVendorIdentifier() override
    {
        ++vendorReads;
        return vendorIdentifier.c_str();
    }
    void StartActivityIndicator() override { activityIndicator = true; }
    void StopActivityIndicator() override { activityIndicator = false; }
    void InitAds(const char* gameId, bool testMode) override
    {
        calls.push_back(std::string("ads init ") + gameId + (testMode ? " test" : ""));
    }
    bool ShowAd() override
    {
        calls.push_back("ads show");
        return canShowAds;
    }
    bool CanShowAds() override { return canShowAds; }
    void SetAdsDebugMode(bool debugMode) override
    {
        calls.push_back(std::string("ads debug ") + (debugMode ? "on" : "off"));
    }
    void SetAdsCampaignDataURL(const char* url) override { calls.push_back(std::string("ads campaign ") + url); }
    // "movie <path> <r,g,b,a as 0..255> <control> <scaling>"; moviePlaying is the answer to whether one plays.
    bool moviePlaying = false;
    void PlayFullScreenMovie(const char* path, const float color[4], unsigned controlMode,
                             unsigned scalingMode) override
    {
        char line[64];
        std::snprintf(line, sizeof(line), " %d,%d,%d,%d %u %u", static_cast<int>(color[0] * 255.0f + 0.5f),
                      static_cast<int>(color[1] * 255.0f + 0.5f), static_cast<int>(color[2] * 255.0f + 0.5f),
                      static_cast<int>(color[3] * 255.0f + 0.5f), controlMode, scalingMode);
        calls.push_back(std::string("movie ") + path + line);
    }
    bool IsFullScreenMoviePlaying() override { return moviePlaying; }
};
