/*
 * Brings a local cache of asset bundles up to date, first from the files shipped with the
 * application and then from a server, and loads the bundle manifest. The Start coroutine decides
 * what to fetch and fills m_Pending; FixedUpdate moves requests through m_Working and hands
 * received bytes to decode jobs on worker threads. The sides meet in the counters: Start waits
 * until m_Downloaded reaches m_Total or m_Failed is set. The version file is written after the
 * bundles and the manifest, so the next start compares against a batch that was carried through.
 */
#include "game/Global/ResManager.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/ApplicationInfo.h"
#include "Runtime/Misc/SystemInfo.h"
#include "game/Base/CrashReportClient.h"
#include "game/Base/PahtUtils.h"
#include "game/Global/FileUtils.h"
#include "game/Global/LogModule.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Resources.h"
#include "scripting-api/TextAssetRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/WWW.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

using OrvaneEngine::ObjectRef;
using ScriptWWW = OrvaneEngine::WWW;

namespace
{
std::optional<std::string>& UrlTableText()
{
    static std::optional<std::string> text;
    return text;
}

std::string FolderOr(const char* folder)
{
    return folder ? std::string(folder) : std::string();
}

std::string StreamingAssetsPath()
{
    const std::string bundle = FolderOr(OrvaneApplicationDir());
    return bundle.empty() ? std::string() : bundle + "/Data/Raw";
}

// Adds a slash just where one is missing: "a" and "a/" joined with "b" both give a/b. An empty
// root returns the bare name, a relative path.
std::string JoinPath(const std::string& root, const std::string& name)
{
    if (root.empty())
        return name;
    if (root.back() == '/')
        return root + name;
    return root + "/" + name;
}

std::string FileUrl(const std::string& path)
{
    return "file://" + std::filesystem::absolute(path).lexically_normal().string();
}

// The path FileUrl made the URL of.
std::string LocalPathOfFileUrl(const std::string& url)
{
    constexpr size_t kScheme = 7; // "file://"
    return url.compare(0, kScheme, "file://") == 0 ? url.substr(kScheme) : url;
}

std::string LocalTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Every request gets a URL of its own.
std::string Ticks()
{
    return std::to_string(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

// Escapes what a URI cannot hold (spaces, controls, bytes above 127), keeping its structure.
std::string EscapeUriString(const std::string& text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text)
    {
        // A space (32, hex 20) becomes %20. The percent sign passes through, so text that is
        // already escaped is not escaped twice, and the slashes, colon and question mark of a URL
        // stay.
        if (c > 32 && c < 127 && c != '"' && c != '<' && c != '>' && c != '\\' && c != '^' && c != '`' && c != '{' &&
            c != '|' && c != '}')
            out.push_back(static_cast<char>(c));
        else
        {
            out.push_back('%');
            out.push_back(kDigits[c >> 4]);
            out.push_back(kDigits[c & 15]);
        }
    }
    return out;
}

ScriptRef<ScriptWWW> Download(const std::string& url)
{
    return Scripting::New<ScriptWWW>(url);
}

bool HasError(ScriptWWW& www, std::string& error)
{
    const std::optional<std::string> text = www.get_error();
    // An error text that is present but empty counts as success; the error argument is written
    // just when the result is true.
    if (!text || text->empty())
        return false;
    error = *text;
    return true;
}

std::string TextOf(ScriptWWW& www)
{
    const std::optional<std::vector<uint8_t>> bytes = www.get_bytes();
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The update's files are replaced whole: a crash mid-write must not leave the next start a
// truncated list, version or bundle.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FileUtils::EnsureDirectoryExists(path);
    return FileUtils::WriteFileAtomically(path, bytes.data(), bytes.size());
}

bool WriteText(const std::string& path, const std::string& text)
{
    return FileUtils::WriteFileAtomically(path, text.data(), text.size());
}
} // namespace

// ---- The single instance ------------------------------------------------------------------

ResManager::ResManager() = default;

ResManager::~ResManager()
{
    // Workers write into this object; none may outlive it.
    for (JobFence& fence : m_DecodeFences)
        CompleteFenceInternal(fence);
}

// Tries the held reference, then an instance that already exists, and creates a host object last,
// so an existing component is not doubled.
ResManager* ResManager::get_Instance()
{
    if (s_Instance)
        return s_Instance.GetWrapper();
    ObjectRef<> found = ObjectRef<>::FindObjectOfType(OrvaneEngine::AssetBundleRef::TypeOf(typeid(ResManager)));
    if (found)
    {
        s_Instance = Cast<ResManager>(found);
        return s_Instance.GetWrapper();
    }
    OrvaneEngine::GameObjectRef host = OrvaneEngine::GameObjectRef::New(kObjectName);
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(host);
    s_Instance = host.AddComponent<ResManager>();
    return s_Instance.GetWrapper();
}

void ResManager::Init()
{
    get_Instance();
}

void ResManager::SetUrlTableText(const std::string& json)
{
    UrlTableText() = json;
}

void ResManager::ResetForTests()
{
    s_Instance = ObjectRef<ResManager>();
    s_AllResourcesUpdated = nullptr;
    UrlTableText().reset();
}

std::string ResManager::ErrorText() const
{
    // Returns a copy made under the lock, because a decode job may be writing the text from a
    // worker thread through Fail.
    std::lock_guard<std::mutex> lock(m_ErrorLock);
    return m_ErrorText;
}

void ResManager::Fail(const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(m_ErrorLock);
        if (m_Failed.load())
            return;
        // The text is stored before the flag is raised, so Start, which reads ErrorText after
        // seeing m_Failed, finds a reason there. Calls that come once the flag is up leave the
        // text alone.
        m_ErrorText = text;
    }
    m_Failed.store(true);
}

void ResManager::Finish(UpdateResult result)
{
    // Records the outcome but does not stop the coroutine; the caller has to co_return. When Start
    // carries on to LoadInit after VersionInfoFailed, the Finish there replaces that result with
    // Ready or ManifestMissing.
    m_Result = result;
    m_Step = UpdateStep::Finished;
}

// ---- Versions -----------------------------------------------------------------------------

std::string ResManager::GetBinVersion() const
{
    if (!m_CachedAppVersion.empty())
        return m_CachedAppVersion;
    ApplicationInfo* info = GetApplicationInfo();
    return info ? info->GetVersion() : std::string();
}

bool ResManager::IsAppVersionUpdated(const std::string& a, const std::string& b)
{
    // An unknown version on either side answers false, as does a pair that cannot be compared, so
    // missing data does not count as a newer version.
    if (a.empty() || b.empty())
        return false;
    int cmp = 0;
    if (!CompareVersionTexts(a, b, cmp))
    {
        LogModule::Warn("ResManager: cannot compare the versions {0} and {1}", a, b);
        return false;
    }
    return cmp < 0;
}

bool ResManager::IsAppVersionNeedUpdate() const
{
    return m_Ready && IsAppVersionUpdated(m_CachedAppVersion, m_RemoteAppVersion);
}

bool ResManager::TryGetVersionNumber(const std::string& text, std::string& appVersion, int32_t& resVersion)
{
    // Both outputs are reset first, so a failure leaves an empty version and -1 instead of values
    // from an earlier read.
    appVersion.clear();
    resVersion = -1;
    if (text.empty())
    {
        LogModule::Warn("ResManager: the version info is empty");
        return false;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits at tabs and keeps empty fields: "1.4.0", a tab and "57" give two parts; a text
    // without a tab gives one and is refused below.
    while (true)
    {
        const size_t tab = text.find('\t', start);
        parts.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    if (parts.size() != 2)
    {
        LogModule::Warn("ResManager: the version info {0} has {1} fields", text, static_cast<int>(parts.size()));
        return false;
    }
    appVersion = parts[0];
    char* end = nullptr;
    // strtol stops at the first character that is no digit, so a line end after 57 does no harm. A
    // field without a leading number, or one outside the int32 range, becomes 0 and the call still
    // succeeds.
    const long value = std::strtol(parts[1].c_str(), &end, 10);
    resVersion = (end == parts[1].c_str() || value < INT32_MIN || value > INT32_MAX) ? 0 : static_cast<int32_t>(value);
    LogModule::Info("ResManager: version info app {0}, resources {1}", appVersion, resVersion);
    return true;
}

// An empty optional means the text could not be read, while an empty vector is a valid list
// without bundles. The two version outputs are written just on success.
std::optional<std::vector<BundleUpdateInfo>>
ResManager::GetBundleUpdateInfo(const std::string& json, std::string& appVersion, int32_t& resVersion)
{
    if (json.empty())
        return std::nullopt;
    VersionUpdateInfo info;
    std::string error;
    if (!ParseVersionUpdateInfo(json, info, error))
    {
        if (!error.empty())
            LogModule::Warn("ResManager: the bundle list does not parse: {0}", error);
        return std::nullopt;
    }
    appVersion = info.appVersion;
    char* end = nullptr;
    const long value = std::strtol(info.resVersion.c_str(), &end, 10);
    resVersion = end == info.resVersion.c_str() ? 0 : static_cast<int32_t>(value);
    // Kept for UpdateLastVersion, which writes it to the cache. The returned vector is a separate
    // copy, so the digest corrections ProcessingSucceed makes in the record do not reach the list
    // Start works through.
    m_BundleListRecord = info;
    return info.bundles;
}

// ---- Roots and paths ----------------------------------------------------------------------

ResManager::TargetPlatform ResManager::getRuntimePlatform()
{
    switch (systeminfo::GetRuntimePlatform())
    {
    case 0:
    case 1:
        return TargetPlatform::OSX;
    case 8:
        return TargetPlatform::iOS;
    case 11:
        return TargetPlatform::Android;
    default:
        return TargetPlatform::Windows;
    }
}

std::string ResManager::PlatformName(TargetPlatform platform)
{
    // These names are keys of the URL table, folder name endings and the manifest's file name, so
    // a changed spelling breaks lookups in the table and in existing caches.
    switch (platform)
    {
    case TargetPlatform::Android:
        return "Android";
    case TargetPlatform::iOS:
        return "iOS";
    case TargetPlatform::OSX:
        return "OSX";
    default:
        return "Windows";
    }
}

void ResManager::InitRootUrl()
{
    // The early returns below leave the remote roots unassigned; Start checks m_RemoteVersionRoot
    // afterwards and ends when it is empty.
    m_Platform = getRuntimePlatform();
    std::string text;
    if (UrlTableText())
        text = *UrlTableText();
    else
    {
        const char* asset = LogModule::IsDebug() ? kUrlTableDebugAsset : kUrlTableAsset;
        OrvaneEngine::TextAssetRef table = OrvaneEngine::Resources::Load<OrvaneEngine::TextAsset>(asset);
        if (table)
            text = table.get_text();
        else
        {
            LogModule::Error("ResManager: no URL table: the package has no \"{0}\" text asset", asset);
            return;
        }
    }
    BundleUrlInfo urls;
    std::string error;
    if (!ParseBundleUrlInfo(text, urls, error))
    {
        LogModule::Error("ResManager: the URL table does not parse: {0}", error);
        return;
    }
    const std::string platform = PlatformName(m_Platform);
    m_DownloadRoot = urls.GetInterpretedDownloadUrl(static_cast<int>(m_Platform));
    if (m_DownloadRoot.empty())
    {
        LogModule::Error("ResManager: the URL table has no root for {0}", platform);
        return;
    }
    m_RemoteBundleRoot = JoinPath(m_DownloadRoot, kBundleFolderPrefix + platform);
    m_RemoteVersionRoot = JoinPath(m_DownloadRoot, kVersionFolderPrefix + platform);
    const std::string streaming = StreamingAssetsPath();
    // The local roots are file URLs, so the package's files go through the same WWW and request
    // code as the server's.
    m_LocalBundleRoot = FileUrl(JoinPath(streaming, kBundleFolderPrefix + platform));
    m_LocalVersionRoot = FileUrl(JoinPath(streaming, kVersionFolderPrefix + platform));
    LogModule::Info("ResManager: roots {0}, {1}, {2}, {3}", m_RemoteBundleRoot, m_RemoteVersionRoot, m_LocalBundleRoot,
                    m_LocalVersionRoot);
}

std::string ResManager::FormatUrl(const std::string& name) const
{
    if (m_RemoteBundleRoot.empty())
        return std::string();
    return EscapeUriString(JoinPath(m_RemoteBundleRoot, name) + kQuerySeparator + Ticks());
}

std::string ResManager::GetVersionInfoUrl() const
{
    if (m_RemoteVersionRoot.empty())
        return std::string();
    return EscapeUriString(JoinPath(m_RemoteVersionRoot, kVersionInfoFile) + kQuerySeparator + Ticks());
}

std::string ResManager::FormatLocalUrl(const std::string& name) const
{
    // Neither escaped nor given a tick count: Start turns this URL back into a path with
    // LocalPathOfFileUrl, which just cuts off the scheme.
    return JoinPath(m_LocalBundleRoot, name);
}

std::string ResManager::GetVersionInfoLocalUrl() const
{
    return JoinPath(m_LocalVersionRoot, kVersionInfoFile);
}

std::string ResManager::FormatResCachePath(const std::string& name)
{
    // The name follows the prefix without a separator of its own. An empty name gives the prefix
    // path itself, which the folder calls in Start and UpdateLastVersion use.
    return JoinPath(Base::PahtUtils::PersistentDataPath(), std::string(kBundleFolderPrefix) + name);
}

std::string ResManager::GetVersionInfoCachePath(const std::string& name)
{
    return JoinPath(Base::PahtUtils::PersistentDataPath(), std::string(kVersionFolderPrefix) + name);
}

// Called after the bundles and the manifest have been dealt with; an update that stops earlier
// records no new version and is tried again at the next start.
void ResManager::UpdateLastVersion()
{
    FileUtils::CheckTargetDirectory(GetVersionInfoCachePath(""));
    WriteText(GetVersionInfoCachePath(kVersionInfoFile), m_RemoteAppVersion + "\t" + std::to_string(m_ResVersion));
    if (m_BundleListRecord)
    {
        FileUtils::CheckTargetDirectory(FormatResCachePath(""));
        WriteText(FormatResCachePath(kBundleListFile), WriteVersionUpdateInfo(*m_BundleListRecord));
    }
    LogModule::Info("ResManager: cached versions app {0}, resources {1}", m_RemoteAppVersion, m_ResVersion);
}

std::string ResManager::GetFileMd5(const std::vector<uint8_t>* bytes)
{
    return bytes ? Md5Hex(bytes->data(), bytes->size()) : std::string();
}

// ---- URL table ----------------------------------------------------------------------------

std::string BundleUrlInfo::GetInterpretedDownloadUrl(int platform) const
{
    const auto found = urls.find(ResManager::PlatformName(static_cast<ResManager::TargetPlatform>(platform)));
    return found == urls.end() ? std::string() : found->second;
}

std::string BundleUrlInfo::EnvVarToString(const std::string& name, int platform)
{
    if (name == "DATA_PATH")
    {
        const std::string bundle = FolderOr(OrvaneApplicationDir());
        return bundle.empty() ? std::string() : bundle + "/Data";
    }
    if (name == "PERSISTENT_DATA_PATH")
        return Base::PahtUtils::PersistentDataPath();
    if (name == "STREAMING_ASSETS_PATH")
        return StreamingAssetsPath();
    if (name == "PLATFORM")
        return ResManager::PlatformName(static_cast<ResManager::TargetPlatform>(platform));
    // The empty result makes InterpretPath remove the marker from the text rather than leave it
    // in.
    LogModule::Error("ResManager: unknown URL table variable {0}", name);
    return std::string();
}

namespace
{
// The NAMEs of the "${NAME}" markers in text, NAME being ASCII letters, digits and underscores.
// (Found by hand: a pattern engine for this one pattern cost more to compile than the file.)
std::set<std::string> MarkerNames(const std::string& text)
{
    const auto isNameChar = [](char c)
    { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
    std::set<std::string> names;
    for (size_t at = text.find("${"); at != std::string::npos; at = text.find("${", at + 1))
    {
        size_t end = at + 2;
        while (end < text.size() && isNameChar(text[end]))
            ++end;
        // A marker needs a name of at least one character and its closing brace: in "${A}/${}/${B"
        // just A is found. The set holds a repeated name once.
        if (end > at + 2 && end < text.size() && text[end] == '}')
        {
            names.insert(text.substr(at + 2, end - at - 2));
            at = end;
        }
    }
    return names;
}
} // namespace

std::string BundleUrlInfo::InterpretPath(const std::string& text, int platform)
{
    std::string result = text;
    std::set<std::string> names = MarkerNames(text);
    for (const std::string& name : names)
    {
        const std::string marker = "${" + name + "}";
        const std::string value = EnvVarToString(name, platform);
        // The search goes on behind the inserted value, so a value that contains its own marker
        // cannot loop forever. With iOS for PLATFORM, "${PLATFORM}/a" becomes iOS/a and the search
        // resumes at index 3.
        for (size_t at = result.find(marker); at != std::string::npos; at = result.find(marker, at + value.size()))
            result.replace(at, marker.size(), value);
    }
    return result;
}

// ---- Download queue -----------------------------------------------------------------------

ResManager::WWWRequest::WWWRequest(std::string name_, std::string url_, int32_t size_, std::string md5_)
    : name(std::move(name_)), url(std::move(url_)), md5(std::move(md5_)), size(size_)
{
}

ResManager::WWWRequest::~WWWRequest() = default;

void ResManager::WWWRequest::CreatWWW()
{
    ++attempts;
    www = Download(url);
}

// Decode jobs already scheduled are not touched: their fences live in m_DecodeFences and they own
// their bytes.
void ResManager::ClearRequests()
{
    m_Working.clear();
    m_Pending.clear();
}

// What a worker needs to store one bundle. It holds its own values because the request leaves
// m_Working as soon as the job is scheduled.
struct ResManager::DecodeJob
{
    ResManager* owner = nullptr;
    std::vector<uint8_t> bytes;
    std::string path;
    std::string name;
    int32_t size = 0;
    // Bytes the request had already credited to m_Downloaded when the job was made.
    int32_t progress = 0;
};

void ResManager::RunDecodeJob(void* userData)
{
    // Takes over the pointer that ProcessingSucceed released, so the job is freed on both ways
    // out.
    std::unique_ptr<DecodeJob> job(static_cast<DecodeJob*>(userData));
    ResManager& owner = *job->owner;
    const int result = StoreLzmaBundle(job->bytes.data(), job->bytes.size(), job->path);
    if (result != kLzmaBundleOk)
    {
        // Nothing is credited here; the raised flag is what ends the wait in Start.
        owner.Fail("bundle " + job->name + " cannot be stored: " + std::to_string(result));
        return;
    }
    std::lock_guard<std::mutex> lock(owner.m_ProgressLock);
    // Adds the rest of the size: a bundle of 1000 bytes with 999 already counted adds 1. This
    // comes after the store, so the last byte of a bundle is not counted before its file is
    // written.
    owner.m_Downloaded += job->size - job->progress;
}

// The result says whether the request is finished and may leave m_Working, not whether it went
// well: true also follows a final failure or a skipped bundle.
bool ResManager::ProcessingSucceed(WWWRequest& request)
{
    if (m_Failed.load())
        return true;
    ScriptWWW& www = *request.www;
    // The transfer finishes on another thread: read its state once, else a transfer that ends
    // between two reads skips the error check and a failed response is taken for the bundle.
    const bool done = www.get_isDone();
    std::string error;
    if (done && HasError(www, error))
    {
        // attempts is 1 during the first transfer. With a limit of 3, failures at 1, 2 and 3 start
        // again and the fourth is final.
        if (request.attempts - 1 < kRetryLimit)
        {
            LogModule::Warn("ResManager: bundle {0} failed ({1}), trying again", request.name, error);
            // request.progress is kept, so the next poll takes the old transfer's share out of
            // m_Downloaded before it adds the new one.
            request.CreatWWW();
            return false;
        }
        Fail("bundle " + request.name + " cannot be downloaded: " + error);
        return true;
    }
    if (!done)
    {
        std::lock_guard<std::mutex> lock(m_ProgressLock);
        // Replaces this request's share instead of adding to it: for 1000 bytes, a step from 0.25
        // to 0.5 takes 250 out and puts 500 in.
        m_Downloaded -= request.progress;
        // A transfer short of done never credits its whole size: only the store (or the skip)
        // does, else the wait could end with the last bundle received but not yet stored.
        request.progress = std::min(static_cast<int32_t>(www.get_progress() * static_cast<float>(request.size)),
                                    std::max(request.size - 1, 0));
        m_Downloaded += request.progress;
        return false;
    }
    std::optional<std::vector<uint8_t>> bytes = www.get_bytes();
    // A request without a digest goes straight to the decode job; Start passes none for the
    // package's copies.
    if (!request.md5.empty())
    {
        const std::string md5 = GetFileMd5(bytes ? &*bytes : nullptr);
        if (md5.empty() || md5 != request.md5)
        {
            {
                std::lock_guard<std::mutex> lock(m_ProgressLock);
                // A skipped bundle is credited in full, else m_Downloaded could not reach m_Total
                // and Start would wait without end.
                m_Downloaded += request.size - request.progress;
            }
            LogModule::Warn("ResManager: bundle {0} has MD5 {1}, the list says {2}; skipped", request.name, md5,
                            request.md5);
            // The cached list keeps the digest of the file the cache still holds, so a later list
            // that names a new digest updates it.
            if (m_BundleListRecord)
            {
                for (BundleUpdateInfo& entry : m_BundleListRecord->bundles)
                {
                    if (entry.name != request.name)
                        continue;
                    const auto previous = std::find_if(m_BundleList.begin(), m_BundleList.end(),
                                                       [&](const BundleUpdateInfo& b) { return b.name == entry.name; });
                    // A bundle that was not in the cached list gets an empty digest, which differs
                    // from any non-empty one, so a later comparison queues it again.
                    entry.md5 = previous == m_BundleList.end() ? std::string() : previous->md5;
                }
            }
            return true;
        }
        LogModule::Info("ResManager: bundle {0} has MD5 {1} as listed ({2})", request.name, md5, request.md5);
    }
    auto job = std::make_unique<DecodeJob>();
    job->owner = this;
    job->bytes = bytes ? std::move(*bytes) : std::vector<uint8_t>();
    job->path = FormatResCachePath(request.name);
    job->name = request.name;
    job->size = request.size;
    job->progress = request.progress;
    m_DecodeFences.emplace_back();
    ScheduleJobInternal(m_DecodeFences.back(), &RunDecodeJob, job.release());
    return true;
}

void ResManager::FixedUpdate()
{
    // Finished decodes give their fences back.
    m_DecodeFences.erase(std::remove_if(m_DecodeFences.begin(), m_DecodeFences.end(),
                                        [](JobFence& fence)
                                        {
                                            // Done fences are completed and dropped, the others
                                            // stay. This runs before the state check below, so
                                            // decodes still under way when an update fails are
                                            // collected too.
                                            if (!IsFenceDone(fence))
                                                return false;
                                            CompleteFenceInternal(fence);
                                            return true;
                                        }),
                         m_DecodeFences.end());
    if (m_Ready || m_Failed.load())
        return;
    // remove_if calls ProcessingSucceed once for each request, which matters because the call has
    // effects: it may restart the transfer or schedule a decode job.
    m_Working.erase(std::remove_if(m_Working.begin(), m_Working.end(),
                                   [this](const std::unique_ptr<WWWRequest>& request)
                                   { return ProcessingSucceed(*request); }),
                    m_Working.end());
    // Fills the free places from the front of the queue, in list order. With a limit of 5 and 3 at
    // work, two more start.
    while (static_cast<int32_t>(m_Working.size()) < kConcurrencyLimit && !m_Pending.empty())
    {
        std::unique_ptr<WWWRequest> next = std::move(m_Pending.front());
        m_Pending.erase(m_Pending.begin());
        next->CreatWWW();
        m_Working.push_back(std::move(next));
    }
}

// ---- Update -------------------------------------------------------------------------------

bool ResManager::ReadVersionCache(bool& malformed)
{
    // The return value says that a version file exists, malformed says that it did not parse.
    // Without a file the cached members keep their values.
    malformed = false;
    std::string path = GetVersionInfoCachePath(kVersionInfoFile);
    if (!FileUtils::IsFileExist(path))
        path = FormatResCachePath(kVersionInfoFile);
    if (!FileUtils::IsFileExist(path))
        return false;
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!TryGetVersionNumber(text, m_CachedAppVersion, m_CachedResVersion))
    {
        LogModule::Warn("ResManager: the cached version info {0} is malformed", path);
        malformed = true;
    }
    return true;
}

// Runs the update as numbered steps, with yields where it waits. A co_return after Finish is a
// dead end that leaves m_Ready false; cases that can go on with the cached files set loadOnly
// instead and reach LoadInit.
System::Collections::EnumeratorRoutine ResManager::Start()
{
    // 1.
    m_Ready = false;
    m_Result = UpdateResult::None;
    m_Step = UpdateStep::CheckVersion;
    InitRootUrl();
    // -1 stands for no cached resources throughout Start; it is below the version numbers from 0
    // up, so a package at 0 is still copied.
    m_CachedResVersion = -1;
    m_CachedAppVersion.clear();
    if (m_RemoteVersionRoot.empty())
        co_return; // no root: a configuration error, already logged
    // 2.
    bool malformed = false;
    const bool hadCache = ReadVersionCache(malformed);
    if (malformed)
    {
        // A version file that exists but does not parse ends the update here, while a missing one
        // lets it go on with -1.
        Finish(UpdateResult::VersionInfoMalformed);
        co_return;
    }
    LogModule::Info("ResManager: cached app {0}, resources {1}", m_CachedAppVersion, m_CachedResVersion);
    (void)hadCache;

    // Set when the package's version info cannot be read; the copy steps are then skipped and the
    // server is asked next.
    bool serverCheck = false;
    // 3. The package.
    {
        ScriptRef<ScriptWWW> info = Download(GetVersionInfoLocalUrl());
        co_yield info;
        std::string error;
        if (HasError(*info, error))
        {
            LogModule::Warn("ResManager: the package's version info cannot be read: {0}", error);
            serverCheck = true;
        }
        else if (!TryGetVersionNumber(TextOf(*info), m_RemoteAppVersion, m_ResVersion))
        {
            Finish(UpdateResult::VersionInfoMalformed);
            co_return;
        }
        else
            LogModule::Info("ResManager: package app {0}, resources {1}", m_RemoteAppVersion, m_ResVersion);
    }
    // 4. to 7. The package's bundles into the cache when the package is newer.
    if (!serverCheck && m_ResVersion > m_CachedResVersion)
    {
        // Reached with package 57 and cache 50, and with 57 and no cache (-1); an equal or newer
        // cache skips the copy.
        m_Step = UpdateStep::CopyPackage;
        if (m_CachedResVersion != -1)
        {
            // Makes step 8 read the version file again, which UpdateLastVersion writes at the end
            // of the copy. The old folders go first so that files of two resource versions do not
            // mix.
            m_CachedResVersion = -1;
            FileUtils::DeleteFolder(FormatResCachePath(""));
            FileUtils::DeleteFolder(GetVersionInfoCachePath(""));
            FileUtils::CheckTargetDirectory(FormatResCachePath(""));
            FileUtils::CheckTargetDirectory(GetVersionInfoCachePath(""));
        }
        ScriptRef<ScriptWWW> list = Download(FormatLocalUrl(kBundleListFile));
        co_yield list;
        std::string error, appVersion;
        int32_t resVersion = 0;
        std::optional<std::vector<BundleUpdateInfo>> bundles;
        if (!HasError(*list, error))
            bundles = GetBundleUpdateInfo(TextOf(*list), appVersion, resVersion);
        // Not fatal: nothing is copied, and the server steps run with whatever the cache holds.
        if (!bundles)
            LogModule::Warn("ResManager: the package's bundle list cannot be read {0}", error);
        else
        {
            for (const BundleUpdateInfo& bundle : *bundles)
            {
                // The name becomes part of a cache path, so the whole list is checked before the
                // first request is queued.
                if (!IsSafeBundleName(bundle.name))
                {
                    LogModule::Error("ResManager: the package's bundle list names {0}, not a cache name", bundle.name);
                    Finish(UpdateResult::PackageBundleFailed);
                    co_return;
                }
            }
            // Both counters start over for this batch, and no yield comes before they are filled,
            // so the wait below does not see a half-counted total.
            m_Downloaded = 0;
            m_Total = 0;
            ClearRequests();
            for (const BundleUpdateInfo& bundle : *bundles)
            {
                m_Total += bundle.size;
                // A cached file counts as copied only when it is the whole bundle: one cut by an
                // earlier failure is copied again.
                const std::string local = FormatLocalUrl(kBundleUrlPrefix + bundle.name);
                // Files already complete are credited here, not queued: with bundles of 100 and
                // 300 and the first in place, the wait starts at 100 of 400.
                if (IsStoredBundleComplete(FormatResCachePath(bundle.name), LocalPathOfFileUrl(local)))
                    m_Downloaded += bundle.size;
                else
                    m_Pending.push_back(std::make_unique<WWWRequest>(bundle.name, local, bundle.size));
            }
            LogModule::Info("ResManager: {0} package bundles to copy", static_cast<int>(m_Pending.size()));
            // 5.
            while (!m_Failed.load() && m_Downloaded.load() < m_Total.load())
                co_yield nullptr;
            // 6.
            ClearRequests();
            if (m_Failed.load())
            {
                // No version file is written on this way out, so the next start comes back to the
                // copy and fetches just the incomplete files.
                LogModule::Error("ResManager: {0}", ErrorText());
                Finish(UpdateResult::PackageBundleFailed);
                co_return;
            }
            // 7.
            ScriptRef<ScriptWWW> manifest = Download(FormatLocalUrl(PlatformName(m_Platform)));
            co_yield manifest;
            if (HasError(*manifest, error))
            {
                LogModule::Error("ResManager: the package's manifest cannot be read: {0}", error);
                Finish(UpdateResult::PackageManifestFailed);
                co_return;
            }
            // Stored as received, without a decode job, under the platform's name, where LoadInit
            // looks for it.
            WriteBytes(FormatResCachePath(PlatformName(m_Platform)),
                       manifest->get_bytes().value_or(std::vector<uint8_t>()));
            UpdateLastVersion();
        }
    }
    // 8. The server.
    std::map<std::string, BundleUpdateInfo> cached;
    // Stays false when there is no cached version or its list does not parse; step 12 then queues
    // the server's bundles without comparing digests.
    bool haveCachedMap = false;
    if (m_CachedResVersion == -1)
    {
        if (ReadVersionCache(malformed) && malformed)
        {
            Finish(UpdateResult::VersionInfoMalformed);
            co_return;
        }
    }
    if (m_CachedResVersion != -1)
    {
        const std::string listPath = FormatResCachePath(kBundleListFile);
        if (!FileUtils::IsFileExist(listPath))
        {
            // Without the list there is no telling which bundles the cached version holds, so the
            // update stops.
            LogModule::Error("ResManager: the cache has versions but no bundle list");
            Finish(UpdateResult::BundleListMissing);
            co_return;
        }
        std::ifstream file(listPath, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        VersionUpdateInfo info;
        std::string error;
        if (ParseVersionUpdateInfo(text, info, error))
        {
            haveCachedMap = true;
            for (const BundleUpdateInfo& bundle : info.bundles)
            {
                if (!cached.emplace(bundle.name, bundle).second)
                    LogModule::Warn("ResManager: the cached bundle list names {0} twice", bundle.name);
            }
            // ProcessingSucceed takes the previous digest of a skipped bundle from here.
            m_BundleList = info.bundles;
        }
    }
    // Clears the package's numbers, so a failed server check cannot pass them off as the server's.
    m_ResVersion = 0;
    m_RemoteAppVersion.clear();
    m_Step = UpdateStep::CheckVersion;
    // 9.
    bool loadOnly = false;
    {
        ScriptRef<ScriptWWW> info = Download(GetVersionInfoUrl());
        const float started = OrvaneEngine::Time::get_time();
        bool timedOut = false;
        // Polled frame by frame instead of yielding the request itself, since the loop has to give
        // up after s_VersionInfoTimeout.
        while (!info->get_isDone())
        {
            if (OrvaneEngine::Time::get_time() - started > s_VersionInfoTimeout)
            {
                timedOut = true;
                break;
            }
            co_yield nullptr;
        }
        std::string error;
        if (timedOut)
        {
            LogModule::Warn("ResManager: the server's version info timed out");
            info->Dispose();
            Finish(UpdateResult::VersionInfoFailed);
            loadOnly = true;
        }
        else if (HasError(*info, error))
        {
            LogModule::Warn("ResManager: the server's version info failed: {0}", error);
            Finish(UpdateResult::VersionInfoFailed);
            Base::CrashReportClient::ReportException("ResManager", "the version info failed", LocalTimeText());
            loadOnly = true;
        }
        else if (!TryGetVersionNumber(TextOf(*info), m_RemoteAppVersion, m_ResVersion))
        {
            // An answer that arrives but does not parse ends the update, unlike a failed transfer,
            // which falls back to the cache.
            Finish(UpdateResult::VersionInfoMalformed);
            co_return;
        }
        else
            LogModule::Info("ResManager: server app {0}, resources {1}", m_RemoteAppVersion, m_ResVersion);
    }
    if (!loadOnly)
    {
        // 10.
        if (IsAppVersionUpdated(m_CachedAppVersion, m_RemoteAppVersion))
        {
            LogModule::Info("ResManager: the application {0} is older than {1}", m_CachedAppVersion,
                            m_RemoteAppVersion);
            // No bundle is fetched for an outdated application, but LoadInit still loads the
            // cached manifest.
            Finish(UpdateResult::AppOutdated);
            co_yield LoadInit();
            co_return;
        }
        // Server 57 and cache 57 or 58 need no download; server 58 and cache 57 go on to the list.
        if (m_ResVersion <= m_CachedResVersion)
        {
            LogModule::Info("ResManager: resources {0} are current (cached {1})", m_ResVersion, m_CachedResVersion);
            loadOnly = true;
        }
    }
    if (!loadOnly)
    {
        // 11.
        m_Step = UpdateStep::FetchList;
        ScriptRef<ScriptWWW> list = Download(FormatUrl(kBundleListFile));
        co_yield list;
        std::string error, listApp;
        int32_t listRes = -1;
        if (HasError(*list, error))
        {
            // A failed transfer ends the update, whereas a list that arrives but does not parse
            // sets loadOnly below.
            LogModule::Error("ResManager: the server's bundle list failed: {0}", error);
            Finish(UpdateResult::BundleListDownloadFailed);
            co_return;
        }
        const std::optional<std::vector<BundleUpdateInfo>> bundles =
            GetBundleUpdateInfo(TextOf(*list), listApp, listRes);
        if (!bundles)
            loadOnly = true;
        else if (!listApp.empty() && listRes != -1 && (listApp != m_RemoteAppVersion || listRes != m_ResVersion))
        {
            // The list and the version info are separate requests and can disagree, such as
            // 1.4.0/57 against 1.4.0/58. UpdateLastVersion is not reached, so the cached list on
            // disk stays.
            LogModule::Warn("ResManager: the bundle list names {0}/{1}, the version info {2}/{3}", listApp, listRes,
                            m_RemoteAppVersion, m_ResVersion);
            Finish(UpdateResult::ListVersionMismatch);
            Base::CrashReportClient::ReportException("ResManager", "the bundle list names another version",
                                                     LocalTimeText());
            loadOnly = true;
        }
        else
        {
            // 12.
            for (const BundleUpdateInfo& bundle : *bundles)
            {
                if (!IsSafeBundleName(bundle.name))
                {
                    LogModule::Error("ResManager: the bundle list names {0}, not a cache name", bundle.name);
                    Finish(UpdateResult::BundleFailed);
                    co_return;
                }
            }
            m_Step = UpdateStep::CompareLists;
            m_Downloaded = 0;
            m_Total = 0;
            ClearRequests();
            for (const BundleUpdateInfo& bundle : *bundles)
            {
                const auto known = cached.find(bundle.name);
                // Digests are compared list against list; the cached file itself is not read.
                if (haveCachedMap && known != cached.end() && known->second.md5 == bundle.md5)
                    continue;
                m_Total += bundle.size;
                m_Pending.push_back(std::make_unique<WWWRequest>(bundle.name, FormatUrl(kBundleUrlPrefix + bundle.name),
                                                                 bundle.size, bundle.md5));
            }
            if (m_Pending.empty())
            {
                LogModule::Info("ResManager: no bundle changed");
                loadOnly = true;
            }
            else
            {
                LogModule::Info("ResManager: {0} bundles to download", static_cast<int>(m_Pending.size()));
                m_Step = UpdateStep::Download;
                while (!m_Failed.load() && m_Downloaded.load() < m_Total.load())
                    co_yield nullptr;
                ClearRequests();
                if (m_Failed.load())
                {
                    LogModule::Error("ResManager: {0}", ErrorText());
                    Finish(UpdateResult::BundleFailed);
                    co_return;
                }
                // Fetched after the bundles, so a batch that fails leaves the earlier manifest in
                // the cache.
                ScriptRef<ScriptWWW> manifest = Download(FormatUrl(PlatformName(m_Platform)));
                co_yield manifest;
                if (HasError(*manifest, error))
                {
                    LogModule::Error("ResManager: the server's manifest failed: {0}", error);
                    Finish(UpdateResult::ManifestDownloadFailed);
                    co_return;
                }
                WriteBytes(FormatResCachePath(PlatformName(m_Platform)),
                           manifest->get_bytes().value_or(std::vector<uint8_t>()));
                UpdateLastVersion();
            }
        }
    }
    // 13.
    co_yield LoadInit();
}

System::Collections::EnumeratorRoutine ResManager::LoadInit()
{
    const std::string path = FormatResCachePath(PlatformName(m_Platform));
    // The file is absent, for example, after a first start whose package copy was skipped and
    // whose server check failed; m_Ready then stays false.
    if (!FileUtils::IsFileExist(path))
    {
        LogModule::Error("ResManager: no bundle manifest at {0}", path);
        Finish(UpdateResult::ManifestMissing);
        co_return;
    }
    OrvaneEngine::AssetBundleRef bundle = OrvaneEngine::AssetBundleRef::LoadFromFile(path);
    if (bundle)
    {
        m_Manifest = bundle.LoadAsset<OrvaneEngine::AssetBundleManifest>(kManifestAssetName);
        // false releases the bundle but keeps the manifest loaded from it, which m_Manifest still
        // refers to.
        bundle.Unload(false);
    }
    m_Step = UpdateStep::ManifestLoaded;
    // The callback runs before the result becomes Ready and m_Ready is set, so code in it that
    // asks for either still sees the earlier state.
    if (s_AllResourcesUpdated)
        s_AllResourcesUpdated();
    Finish(UpdateResult::Ready);
    ReleaseGc();
    // Set last: it stops the request work in FixedUpdate and lets IsAppVersionNeedUpdate answer.
    m_Ready = true;
    LogModule::Info("ResManager: resources ready");
}

MonoClass* ResManager::Register(MonoImage* image)
{
    // Binds the C++ methods to the names under which the managed side knows them. Start and
    // FixedUpdate belong together, since Start waits for work that FixedUpdate does.
    return ManagedClassBuilder(image, "", "ResManager")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ResManager>()
        .Method<&ResManager::Awake>("Awake")
        .Method<&ResManager::Start>("Start")
        .Method<&ResManager::FixedUpdate>("FixedUpdate");
}
