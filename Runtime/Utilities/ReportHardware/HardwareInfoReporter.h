#pragma once
// HardwareInfoReporter: posts the hardware survey once per installation and a session report
// whenever the application comes back after half an hour away, both only while the player
// setting "submitAnalytics" is on and only to endpoints the bundle names (none by default).
// The survey counts as sent once the service answered it with a 2xx status, so a send that
// failed goes out again at the next launch.
#include "Runtime/Misc/AdsIdHandler.h"

#include <cstdint>
#include <string>

class WWW;

// The global preference that marks the survey as sent.
extern const char* const kHardwareReportDoneKey;
// Bundle settings of the two endpoints and of the survey's hash salt.
extern const char* const kHardwareReportURLKey;
extern const char* const kSessionReportURLKey;
extern const char* const kHardwareReportSaltKey;

class HardwareInfoReporter : public IAdsIdListener
{
public:
    ~HardwareInfoReporter() override;

    // Graphics initialisation: registers the pause callback once and sends the survey when due.
    void ReportHardwareInfo();
    void ReportSession();
    // Engine clean-up: releases both downloads and unregisters the pause callback.
    void Shutdown();
    void OnAdsIdRequestDone(const std::string& advertisingId, bool trackingEnabled,
                            const std::string& errorMessage) override;

    // Marks the survey as sent when its post has been answered with a 2xx status.
    void CheckSurveyAnswer();

    static HardwareInfoReporter& Get();
    // Every pause and resume of the player.
    static void OnPlayerPaused(bool paused);

    // Tests: a manual clock (seconds since 1970), or null for the system's.
    static void SetClockForTests(int64_t (*now)());
    static void ResetForTests();
    WWW* GetSurveyDownloadForTests() const { return m_SurveyDownload; }
    WWW* GetSessionDownloadForTests() const { return m_SessionDownload; }

private:
    WWW* m_SurveyDownload = nullptr;
    WWW* m_SessionDownload = nullptr;
    std::string m_AdvertisingId;
    uint8_t m_TrackingEnabled = 0;
    bool m_Registered = false;
};

// Installs the reporter's entries in the player's core steps.
void RegisterHardwareInfoReporter();
