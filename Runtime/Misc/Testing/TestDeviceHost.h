#pragma once
// Test host: the device host a test registers in place of the application. Its facts are
// fields; the ads calls it receives go into a journal ("ads <call> <argument>"). Registers
// itself while it lives.
#include "Runtime/Misc/DeviceHost.h"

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
};
