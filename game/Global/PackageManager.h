// The version check: offers a newer application or resource set, remembers the versions the
// player chose to ignore, reads the package info of the update server, and downloads an
// application package file with resumption on a worker thread.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

struct MonoImage;
struct MonoClass;

// What the package info sets: the two flags (lines 1 and 2) and the three addresses.
struct PackageInfoFields
{
    bool forcedAppUpdate = false;
    bool offerResourceUpdate = false;
    std::string appNotesUrl;
    std::string resNotesUrl;
    std::string packageUrl;
};

class PackageManager : public OrvaneEngine::MonoBehaviour
{
public:
    using ProcessCallback = std::function<void(int64_t downloaded, int64_t total)>;

    static PackageManager* get_Instance();
    static PackageManager* InstanceIfExists() { return s_Instance; }
    PackageManager();
    ~PackageManager() override;
    void Awake();

    int32_t get_Status() const { return m_Status.load(); }
    void CheckVersion();
    System::Collections::EnumeratorRoutine StartCheckVersion(bool fromResourceUpdate);
    System::Collections::EnumeratorRoutine GetPackageInfo();
    std::string GetCurrentVersion(int kind) const;
    void IgnoreVersion(int kind) const;
    bool IsAppVersionNeedUpdate(bool useIgnored) const;
    bool IsResVersionNeedUpdate() const;
    bool ShowUpdateRes() const { return IsResVersionNeedUpdate() && m_Info.offerResourceUpdate; }
    static bool GetSplitString(const std::string& line, std::string& value);
    // The package info text into the fields; false (nothing changed) below five lines, or at a
    // flag line that holds no integer (the lines before it are kept).
    bool ReadPackageInfo(const std::string& text);
    static bool ParsePackageInfo(const std::string& text, PackageInfoFields& fields);
    // Where a 206 answer's bytes begin, from its Content-Range value ("bytes 4990-8999/9000",
    // or "/*" for an unknown size); -1 for any other form or a range that ends before it starts
    // or past the size.
    static int64_t ParseContentRangeStart(const std::string& value);
    void InitDown() { m_Status = 0; }
    // Blocking: for a worker thread. The callback is required.
    void DownPackage(const std::string& path, const ProcessCallback& callback);
    void onStop() { m_StopRequested = true; }

    // ---- State the update window reads ----
    const std::string& RemoteAppVersion() const { return m_RemoteAppVersion; }
    int32_t RemoteResVersion() const { return m_RemoteResVersion; }
    const std::string& PackageUrl() const { return m_Info.packageUrl; }
    void SetPackageUrl(const std::string& url) { m_Info.packageUrl = url; }
    const std::string& AppNotesUrl() const { return m_Info.appNotesUrl; }
    const std::string& ResNotesUrl() const { return m_Info.resNotesUrl; }
    bool ForcedAppUpdate() const { return m_Info.forcedAppUpdate; }
    bool OfferResourceUpdate() const { return m_Info.offerResourceUpdate; }
    int64_t TotalBytes() const { return m_Total.load(); }
    int64_t DownloadedBytes() const { return m_Downloaded.load(); }
    std::string DownloadError() const;

    // The network state a manual check looks at (the platform's, unless a test sets one).
    static inline std::function<int()> s_Reachability;
    // Seconds without a byte before a package download counts as timed out.
    static inline double s_DownloadTimeoutSeconds = 20.0;

    static MonoClass* Register(MonoImage* image);
    static void ResetForTests();

    static constexpr const char* kObjectName = "PackageManager";
    static constexpr const char* kIgnoredAppFile = "IgnoredAppVersion.txt";
    static constexpr const char* kIgnoredResFile = "IgnoredResVersion.txt";
    static constexpr const char* kPackageInfoFile = "packageinfo.txt";
    static constexpr int32_t kStatusTimeout = 14;
    static constexpr int kTextNoNetwork = 30175;
    static constexpr int kTextNothingNewer = 30174;

private:
    static std::string RecordPath(int kind);

    std::string m_RemoteAppVersion;
    PackageInfoFields m_Info;
    std::atomic<int32_t> m_Status{0};
    int32_t m_RemoteResVersion = 0;
    std::atomic<int64_t> m_Total{0};
    std::atomic<int64_t> m_Downloaded{0};
    int64_t m_ResumeOffset = 0;
    std::atomic<bool> m_StopRequested{false};
    std::atomic<bool> m_DownloadFailed{false};
    mutable std::mutex m_ErrorLock;
    std::string m_DownloadError;

    static inline PackageManager* s_Instance = nullptr;
};
