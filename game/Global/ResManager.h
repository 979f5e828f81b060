// The resource manager: the only writer of the bundle cache under the persistent data path. At
// start it copies the package's bundles into the cache when the package is newer, asks the
// update server for its version info and bundle list, downloads the changed bundles (MD5
// checked, retried, decompressed on the engine's job queue), stores the new lists and loads
// the manifest. The loading half turns resource paths into bundle names and loads assets from
// the cache with their dependencies.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "Runtime/Jobs/JobFence.h"
#include "game/Global/ResUpdateInfo.h"
#include "scripting-api/AssetBundleRef.h"
#include "scripting-api/GameObjectRef.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

struct MonoImage;
struct MonoClass;
namespace OrvaneEngine
{
class WWW;
}

class ResManager : public OrvaneEngine::MonoBehaviour
{
public:
    enum class TargetPlatform : int32_t
    {
        Windows = 0,
        Android = 1,
        iOS = 2,
        OSX = 3,
    };
    enum class UpdateStep : int32_t
    {
        None = 0,
        CopyPackage = 1,
        CheckVersion = 2,
        FetchList = 3,
        CompareLists = 4,
        Download = 5,
        ManifestLoaded = 6,
        Finished = 7,
    };
    enum class UpdateResult : int32_t
    {
        None = 0,
        Ready = 1,
        VersionInfoFailed = 2,
        VersionInfoMalformed = 3,
        ManifestMissing = 4,
        BundleListMissing = 5,
        PackageManifestFailed = 6,
        PackageBundleFailed = 7,
        ManifestDownloadFailed = 8,
        BundleListDownloadFailed = 9,
        BundleFailed = 10,
        ListVersionMismatch = 13,
        AppOutdated = 14,
    };
    enum class AssetLoadType : int32_t
    {
        Single = 1,
        Multi = 2,
        Scene = 3,
    };

    // One bundle transfer.
    struct WWWRequest
    {
        WWWRequest(std::string name_, std::string url_, int32_t size_, std::string md5_ = std::string());
        ~WWWRequest();
        WWWRequest(const WWWRequest&) = delete;
        WWWRequest& operator=(const WWWRequest&) = delete;
        void CreatWWW();
        std::string name;
        std::string url;
        ScriptRef<OrvaneEngine::WWW> www;
        std::string md5;
        int32_t size = 0;
        int32_t progress = 0;
        int32_t attempts = 0;
    };

    ResManager();
    ~ResManager() override;

    // ---- The single instance ----
    static ResManager* get_Instance();
    // The instance when one exists, never creating one.
    static ResManager* InstanceIfExists() { return s_Instance ? s_Instance.GetWrapper() : nullptr; }
    static void Init();
    void Awake() {}
    System::Collections::EnumeratorRoutine Start();
    void FixedUpdate();
    System::Collections::EnumeratorRoutine LoadInit();

    UpdateStep get_CurUpdateStep() const { return m_Step; }
    void set_CurUpdateStep(UpdateStep step) { m_Step = step; }
    UpdateResult get_CurUpdateResult() const { return m_Result; }
    void set_CurUpdateResult(UpdateResult result) { m_Result = result; }
    bool IsReady() const { return m_Ready; }
    bool IsFailed() const { return m_Failed.load(); }
    // Progress of the current copy or download phase, in bytes of the bundles' declared sizes.
    int32_t DownloadedBytes() const { return m_Downloaded.load(); }
    int32_t TotalBytes() const { return m_Total.load(); }
    std::string ErrorText() const;

    // ---- Versions ----
    std::string GetBinVersion() const;
    std::string GetBinVersionRemote() const { return m_RemoteAppVersion; }
    int32_t GetResVersion() const { return m_ResVersion; }
    int32_t GetResVersionRemote() const { return m_ResVersion; }
    static bool IsAppVersionUpdated(const std::string& a, const std::string& b);
    bool IsAppVersionNeedUpdate() const;
    static bool TryGetVersionNumber(const std::string& text, std::string& appVersion, int32_t& resVersion);
    // The bundles of the list, or nothing; the parsed list becomes the bundle list record.
    std::optional<std::vector<BundleUpdateInfo>> GetBundleUpdateInfo(const std::string& json, std::string& appVersion,
                                                                     int32_t& resVersion);

    // ---- Roots and paths ----
    void InitRootUrl();
    std::string FormatUrl(const std::string& name) const;
    std::string GetVersionInfoUrl() const;
    std::string FormatLocalUrl(const std::string& name) const;
    std::string GetVersionInfoLocalUrl() const;
    static std::string FormatResCachePath(const std::string& name);
    static std::string GetVersionInfoCachePath(const std::string& name);
    void UpdateLastVersion();
    static std::string GetFileMd5(const std::vector<uint8_t>* bytes);
    static TargetPlatform getRuntimePlatform();
    static std::string PlatformName(TargetPlatform platform);
    bool ProcessingSucceed(WWWRequest& request);

    // The all-resources-updated callback, set by the entry behaviour.
    static inline std::function<void()> s_AllResourcesUpdated;

    // The URL table's text when no text asset holds it (the app's command line, tests).
    static void SetUrlTableText(const std::string& json);

    // ---- Loading (main thread) ----
    template<class T>
    static OrvaneEngine::ObjectRef<T> LoadAsset(const std::string& path)
    {
        return Cast<T>(LoadAssetInternal(WrapAbPath(path), typeid(T), AssetLoadType::Single));
    }
    template<class T>
    static OrvaneEngine::ObjectRef<T> LoadAssetMulti(const std::string& path)
    {
        return Cast<T>(LoadAssetInternal(WrapAbPath(path), typeid(T), AssetLoadType::Multi));
    }
    // The bytes of a text asset; none before the manager is up or when the asset is missing.
    static std::optional<std::vector<uint8_t>> LoadTextAssetBytes(const std::string& path);
    static bool LoadAsssetScene(const std::string& scenePath);
    static OrvaneEngine::ObjectRef<> LoadAssetInternal(const std::string& wrappedPath, const std::type_info& type,
                                                       AssetLoadType loadType);
    static bool LoadAssetSceneInternal(const std::string& wrappedScenePath);
    OrvaneEngine::ObjectRef<> LoadWWWAsset(const std::string& wrappedPath, const std::type_info& type,
                                           AssetLoadType loadType);
    OrvaneEngine::ObjectRef<> LoadAssetFromFile(const std::string& bundleName, const std::string& wrappedPath,
                                                const std::type_info& type, AssetLoadType loadType);
    OrvaneEngine::AssetBundleRef LoadAssetBundleFromeCache(const std::string& bundleName) const;
    std::optional<std::vector<std::string>> GetDependList(const std::string& bundleName) const;
    void ReleaseSingleAssetBundle(const std::string& path);
    void ReleaseResources(const std::string& scenePath);
    static void ReleaseGc();
    static void DestroyResource(OrvaneEngine::GameObjectRef& object, bool immediate);
    bool IsBundleOpen(const std::string& bundleName) const { return m_LoadedBundles.count(bundleName) != 0; }

    static std::string WrapAssetPath(const std::string& wrappedPath);
    static std::string WrapAbPath(const std::string& path);
    static std::string WrapSceneAbPath(const std::string& path);
    static std::string PathToAssetBundleName(const std::string& wrappedPath);
    static std::string PathToAssetBundleNameEx(const std::string& wrappedPath);
    static std::string PathToAssetBundleNameShort(const std::string& path);
    static std::string DealFolderName(const std::string& folder);

    static MonoClass* Register(MonoImage* image);
    // Forgets the instance, the callback and the URL table text (tests).
    static void ResetForTests();
    // The engine seconds the server's version info may take (kVersionInfoTimeout unless a test
    // that runs frames of a quarter second against a local server on a loaded machine sets
    // more); kept across ResetForTests.
    static void SetVersionInfoTimeoutForTests(float seconds) { s_VersionInfoTimeout = seconds; }
    // Where loads come from while set: the source answers every wrapped asset path (an empty
    // handle for a missing asset) instead of the bundles; null returns to the bundles.
    using AssetSourceForTests = std::function<OrvaneEngine::ObjectRef<>(const std::string& wrappedPath)>;
    static void SetAssetSourceForTests(AssetSourceForTests source);
    // A manifest made elsewhere (tests of the loading half without an update).
    void SetManifestForTests(const OrvaneEngine::AssetBundleManifestRef& manifest) { m_Manifest = manifest; }

    // ---- Fixed names ----
    static constexpr const char* kObjectName = "ResManager";
    static constexpr const char* kVersionInfoFile = "version.txt";
    static constexpr const char* kBundleListFile = "bundlelist.json";
    static constexpr const char* kUrlTableAsset = "BundleUrls";
    static constexpr const char* kUrlTableDebugAsset = "BundleUrlsDebug";
    static constexpr const char* kBundleFolderPrefix = "bundles/";
    static constexpr const char* kVersionFolderPrefix = "version/";
    static constexpr const char* kBundleUrlPrefix = "lzma/";
    static constexpr const char* kQuerySeparator = "?t=";
    static constexpr const char* kManifestAssetName = "AssetBundleManifest";
    static constexpr int32_t kRetryLimit = 2;
    static constexpr int32_t kConcurrencyLimit = 3;
    static constexpr float kVersionInfoTimeout = 10.0f;
    static inline float s_VersionInfoTimeout = kVersionInfoTimeout;

    static constexpr const char* kAssetRoot = "assets";
    static constexpr const char* kBundleRoot = "res";
    static constexpr const char* kSceneRoot = "scenes";
    static constexpr const char* kGroupFolder = "group";
    static constexpr const char* kBundleExtension = ".ab";
    static constexpr const char* kShortPrefix = "short/";
    static constexpr const char* kPathSeparator = "/";

private:
    template<class T>
    static OrvaneEngine::ObjectRef<T> Cast(const OrvaneEngine::ObjectRef<>& object)
    {
        return OrvaneEngine::ObjectRef<T>(static_cast<T*>(object.GetWrapper()));
    }
    struct DecodeJob;
    static void RunDecodeJob(void* userData);
    bool ReadVersionCache(bool& malformed);
    void ClearRequests();
    void Finish(UpdateResult result);
    void Fail(const std::string& text);
    bool CacheDownloadOk(OrvaneEngine::WWW& www, std::string& error) const;

    std::map<std::string, OrvaneEngine::ObjectRef<>> m_LoadedAssets;
    std::map<std::string, OrvaneEngine::AssetBundleRef> m_LoadedBundles;
    std::vector<BundleUpdateInfo> m_BundleList;
    std::string m_RemoteAppVersion;
    std::string m_CachedAppVersion;
    std::optional<VersionUpdateInfo> m_BundleListRecord;
    OrvaneEngine::AssetBundleManifestRef m_Manifest;
    std::vector<std::unique_ptr<WWWRequest>> m_Working;
    std::vector<std::unique_ptr<WWWRequest>> m_Pending;
    std::string m_DownloadRoot;
    std::string m_RemoteBundleRoot, m_RemoteVersionRoot;
    std::string m_LocalBundleRoot, m_LocalVersionRoot;
    mutable std::mutex m_ErrorLock;
    std::string m_ErrorText;
    std::mutex m_ProgressLock;
    std::atomic<int32_t> m_Downloaded{0};
    std::atomic<int32_t> m_Total{0};
    std::vector<JobFence> m_DecodeFences;
    int32_t m_ResVersion = 0;
    int32_t m_CachedResVersion = -1;
    TargetPlatform m_Platform = TargetPlatform::Windows;
    bool m_Ready = false;
    std::atomic<bool> m_Failed{false};
    UpdateStep m_Step = UpdateStep::None;
    UpdateResult m_Result = UpdateResult::None;

    static inline OrvaneEngine::ObjectRef<ResManager> s_Instance;
};
