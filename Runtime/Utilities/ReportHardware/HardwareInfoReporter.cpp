/*
 * Gathers device, graphics and player facts, posts them as form bodies and follows up the survey's
 * answer. The player loop's core step calls ReportHardwareInfo, which hooks OnPlayerPaused to the
 * pause callback and may start the survey post. Nothing waits for the network: each pause or
 * resume, and finally Shutdown, polls whether the survey has been answered. The same callback
 * times the session reports through nextTimeToReportSession. One static reporter holds at most one
 * download of each kind and releases it before dropping the pointer.
 */
#include "Runtime/Utilities/ReportHardware/HardwareInfoReporter.h"

#include "Platform/Application/BundleFacts.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/ReportHardware/HardwareSurvey.h"

#include <cstdio>
#include <ctime>

const char* const kHardwareReportDoneKey = "StatsDone";
const char* const kHardwareReportURLKey = "Orvane_HardwareSurveyURL";
const char* const kSessionReportURLKey = "Orvane_SessionReportURL";
const char* const kHardwareReportSaltKey = "Orvane_HardwareSurveySalt";

namespace
{
// The service's default salt (28 characters); a bundle may name its own.
constexpr const char* kDefaultSurveySalt = "orvane-hardware-survey-2026!";
// In seconds, the unit of Now().
constexpr int64_t kSessionInterval = 1800;
// A report post that has not ended by then is given up (a peer trickling its answer would keep
// the connection for as long as it liked).
constexpr double kReportTimeoutSeconds = 30.0;

HardwareInfoReporter s_HardwareInfoReport;
HardwareInfoReporter* s_Reporter = nullptr;
// Zero makes the first resume due at once, whatever the clock says.
int64_t nextTimeToReportSession = 0;
int64_t (*s_Clock)() = nullptr;

int64_t Now()
{
    return s_Clock != nullptr ? s_Clock() : static_cast<int64_t>(time(nullptr));
}

// Missing player settings count as a refusal, so nothing is sent before they exist.
bool SubmitAnalytics()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetSubmitAnalytics();
}

std::string Setting(const char* key)
{
    return GetMainBundleFacts().GetString(key);
}

// The caller owns the returned download and gives it back through Release.
WWW* Post(const std::string& url, const std::string& body)
{
    const WWW::Headers headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    return WWW::Create(url.c_str(), body.data(), static_cast<int>(body.size()), headers, false, Hash128(), 0,
                       kReportTimeoutSeconds);
}

// Takes the pointer by reference so that the owner's member becomes null with the release. A
// second call then does nothing, which lets Shutdown follow CheckSurveyAnswer without releasing
// twice.
void Release(WWW*& download)
{
    if (download != nullptr)
        download->Release();
    download = nullptr;
}

// The status of the answer's status line, which the download object puts first ("Status:
// HTTP/1.1 200 OK"); a server's "Status" header further down does not count. 0 without one.
int AnswerStatus(WWW& download)
{
    const std::string headers = download.GetResponseHeaders();
    int status = 0;
    // rfind with position 0 is a test for the start of the text. In "Status: HTTP/1.1 204 No
    // Content" the %*s skips "1.1" without counting as a conversion, and %3d reads 204, so a
    // successful scan returns 1.
    if (headers.rfind("Status: HTTP/", 0) != 0 || sscanf(headers.c_str(), "Status: HTTP/%*s %3d", &status) != 1)
        return 0;
    return status;
}

HardwareSurveyFacts GatherSurveyFacts()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    HardwareSurveyFacts facts;
    facts.os = systeminfo::GetOperatingSystem();
    facts.cpu = systeminfo::GetProcessorType();
    facts.gfxName = caps.rendererString.c_str();
    facts.gfxVendor = caps.vendorString.c_str();
    facts.gfxVersion = caps.versionString.c_str();
    facts.gfxDriver = caps.driverString.c_str();
    facts.gfxShaderLevel = caps.shaderCaps;
    facts.hasGfxDevice = IsGfxDevice();
    // The device may be asked for its renderer only when there is one. Without it BuildSurveyBody
    // leaves the gfxapi pair out.
    if (facts.hasGfxDevice)
        facts.gfxApi = static_cast<int>(GetGfxDevice().GetRenderer());
    facts.gfxTex = SurveyTextureFormatBits(caps);
    facts.gfxRT = SurveyRenderTextureFormatBits(caps);
    facts.gfxFlags = SurveyGraphicsFlags(caps);
    facts.cpuCount = systeminfo::GetProcessorCount();
    facts.cpuFrequencyMHz = systeminfo::GetProcessorFrequencyMHz();
    facts.ramMB = systeminfo::GetPhysicalMemoryMB();
    facts.vramMB = caps.videoMemoryMB;
    // Screen, player and build settings can each be absent; their facts then keep the defaults of
    // the structure.
    if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        facts.screenWidth = static_cast<unsigned>(screen->GetWidth());
        facts.screenHeight = static_cast<unsigned>(screen->GetHeight());
        facts.dpi = screen->GetDPI();
    }
    facts.platform = systeminfo::GetRuntimePlatform();
    facts.flags = SurveyGeneralFlags(caps);
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        facts.appId = settings->GetBundleIdentifier();
        facts.projectId = settings->GetCloudProjectId();
    }
    facts.uuid = systeminfo::GetDeviceUniqueIdentifier();
    facts.model = systeminfo::GetDeviceModel();
    facts.engineVersion = GetWWWEngineVersion();
    if (const BuildSettings* build = GetBuildSettingsPtr())
        facts.build = build->GetVersion();
    return facts;
}

void ReportHardwareInfoStep()
{
    HardwareInfoReporter::Get().ReportHardwareInfo();
}

void ShutdownHardwareInfoStep()
{
    HardwareInfoReporter::Get().Shutdown();
}
} // namespace

HardwareInfoReporter::~HardwareInfoReporter()
{
    // At process exit the download transport may be gone: the references are left.
}

HardwareInfoReporter& HardwareInfoReporter::Get()
{
    return s_HardwareInfoReport;
}

void HardwareInfoReporter::ReportHardwareInfo()
{
    // Registration comes before the checks below because session reports depend on the callback
    // even when the survey was sent long ago or analytics is off for now. OnPlayerPaused tests the
    // setting again on each call.
    if (!m_Registered)
    {
        s_Reporter = this;
        GlobalCallbacks::Get().playerPause.Register(&OnPlayerPaused);
        m_Registered = true;
    }
    if (!IsHumanControllingUs() || !SubmitAnalytics() || GetGlobalBoolPreference(kHardwareReportDoneKey, false))
        return;
    // A survey still held here is waiting for its answer, so a repeated call must not post a
    // second one or overwrite the pointer.
    if (m_SurveyDownload != nullptr)
        return;
    const std::string url = Setting(kHardwareReportURLKey);
    if (url.empty())
        return;
    std::string salt = Setting(kHardwareReportSaltKey);
    if (salt.empty())
        salt = kDefaultSurveySalt;
    m_SurveyDownload = Post(url, BuildSurveyBody(GatherSurveyFacts(), salt));
}

// Polls without blocking: an unfinished post is left for the next call. A finished one is released
// whatever its status, but only 200 to 299 sets the preference. After a 500, for instance, the
// pointer is null and the preference unset, so a later ReportHardwareInfo can post again.
void HardwareInfoReporter::CheckSurveyAnswer()
{
    if (m_SurveyDownload == nullptr || !m_SurveyDownload->IsDone())
        return;
    const int status = AnswerStatus(*m_SurveyDownload);
    if (status >= 200 && status < 300)
        SetGlobalBoolPreference(kHardwareReportDoneKey, true);
    Release(m_SurveyDownload);
}

void HardwareInfoReporter::ReportSession()
{
    // The previous session post is dropped even if it is still running. Its answer is never read,
    // so only the newest one is kept.
    Release(m_SessionDownload);
    const std::string url = Setting(kSessionReportURLKey);
    if (url.empty())
        return;
    SessionReportFacts facts;
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        facts.projectId = settings->GetCloudProjectId();
        facts.appId = settings->GetBundleIdentifier();
    }
    facts.adId = m_AdvertisingId;
    facts.trackingEnabled = m_TrackingEnabled != 0;
    facts.lang = systeminfo::GetSystemLanguageCulture(systeminfo::GetSystemLanguage());
    facts.engineVersion = GetWWWEngineVersion();
    facts.os = systeminfo::GetOperatingSystem();
    facts.uuid = systeminfo::GetDeviceUniqueIdentifier();
    facts.platform = systeminfo::GetRuntimePlatform();
    m_SessionDownload = Post(url, BuildSessionBody(facts));
}

void HardwareInfoReporter::OnPlayerPaused(bool paused)
{
    // Done before the analytics test, so the answer to a survey already posted is recorded even if
    // the setting has been turned off since.
    if (s_Reporter != nullptr)
        s_Reporter->CheckSurveyAnswer();
    if (!SubmitAnalytics())
        return;
    const int64_t now = Now();
    if (s_Reporter != nullptr && !paused && now >= nextTimeToReportSession)
        s_Reporter->ReportSession();
    // Both pauses and resumes move the deadline, so the interval counts from the latest event and
    // not from the latest report. A pause at 20000 sets it to 21800: a resume at 21000 sends
    // nothing and moves it to 22800, while a resume at 21800 would have reported.
    nextTimeToReportSession = now + kSessionInterval;
}

void HardwareInfoReporter::Shutdown()
{
    // The last chance to record an answer that arrived since the latest pause event. Releasing
    // first would lose it, and the survey would be posted again at the next launch.
    CheckSurveyAnswer();
    Release(m_SurveyDownload);
    Release(m_SessionDownload);
    GlobalCallbacks::Get().playerPause.Unregister(&OnPlayerPaused);
    m_Registered = false;
}

void HardwareInfoReporter::OnAdsIdRequestDone(const std::string& advertisingId, bool trackingEnabled,
                                              const std::string& errorMessage)
{
    // A failed request leaves the stored id and tracking state as they were.
    if (!errorMessage.empty())
        return;
    // Once a non-empty id is held, later ones do not replace it. Its arrival is treated as a
    // resume, so a report goes out only if the setting and the deadline allow it.
    if (m_AdvertisingId.empty())
    {
        m_AdvertisingId = advertisingId;
        OnPlayerPaused(false);
    }
    m_TrackingEnabled = trackingEnabled ? 1 : 0;
}

void HardwareInfoReporter::SetClockForTests(int64_t (*now)())
{
    s_Clock = now;
}

// Puts the static reporter and the file's shared variables back to their starting values,
// including the deadline, so the next resume counts as due. The done preference is not touched.
void HardwareInfoReporter::ResetForTests()
{
    HardwareInfoReporter& reporter = s_HardwareInfoReport;
    Release(reporter.m_SurveyDownload);
    Release(reporter.m_SessionDownload);
    GlobalCallbacks::Get().playerPause.Unregister(&OnPlayerPaused);
    reporter.m_Registered = false;
    reporter.m_AdvertisingId.clear();
    reporter.m_TrackingEnabled = 0;
    s_Reporter = nullptr;
    nextTimeToReportSession = 0;
    s_Clock = nullptr;
}

// Must run before the player loop reaches these steps, as nothing else here calls
// ReportHardwareInfo or Shutdown.
void RegisterHardwareInfoReporter()
{
    gPlayerLoopCoreSteps.reportHardwareInfo = &ReportHardwareInfoStep;
    gPlayerLoopCoreSteps.shutdownHardwareInfo = &ShutdownHardwareInfoStep;
}
