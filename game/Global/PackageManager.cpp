#include "game/Global/PackageManager.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/Reachability/Reachability.h"
#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/Utilities/AtomicFileStore.h"
#include "game/Base/PahtUtils.h"
#include "game/Global/LogModule.h"
#include "game/Global/ResManager.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/AssetBundleRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/WWW.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>

namespace
{
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string ReadFileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::string();
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool ParseInt(const std::string& text, long long& value)
{
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(trimmed.c_str(), &end, 10);
    return *end == '\0';
}

std::vector<std::string> SplitLines(const std::string& text, const std::string& separator)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t at = text.find(separator, start);
        const std::string line = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!line.empty())
            lines.push_back(line);
        if (at == std::string::npos)
            break;
        start = at + separator.size();
    }
    return lines;
}

ResManager* Resources()
{
    return ResManager::get_Instance();
}

// Where a 206 answer's bytes begin; -1 without a Content-Range the parser accepts.
int64_t ContentRangeStart(const URLLoading::ConnectionResponse& response)
{
    for (const URLLoading::HeaderField& field : response.headers)
    {
        if (strcasecmp(field.name.c_str(), "Content-Range") == 0)
            return PackageManager::ParseContentRangeStart(field.value);
    }
    return -1;
}

// The download's bytes, handed from the transport thread to the downloading worker.
class PackageStream : public URLLoading::ConnectionClient
{
public:
    void OnResponse(const URLLoading::ConnectionResponse& response) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Response = response;
        m_HaveResponse = true;
        m_Changed.notify_all();
    }
    bool OnData(const uint8_t* bytes, size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + length);
        m_Changed.notify_all();
        return true;
    }
    void OnSentData(int64_t, int64_t) override {}
    void OnFailed(int code, const std::string& message) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_FailCode = code;
        m_FailText = message;
        m_Changed.notify_all();
    }
    void OnFinished() override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Finished = true;
        m_Changed.notify_all();
    }

    enum class Wait
    {
        Ready,
        TimedOut,
        Failed,
    };
    // Waits for the response, with the time-out between any two events.
    Wait WaitForResponse(double timeoutSeconds, URLLoading::ConnectionResponse& response)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        if (!m_Changed.wait_for(lock, Seconds(timeoutSeconds),
                                [&] { return m_HaveResponse || m_FailCode != 0 || m_Finished; }))
            return Wait::TimedOut;
        if (!m_HaveResponse)
            return Wait::Failed;
        response = m_Response;
        return Wait::Ready;
    }
    // Up to max bytes; 0 at the end of the body; -1 on a failure or a time-out.
    long Read(uint8_t* out, size_t max, double timeoutSeconds, bool& timedOut)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        timedOut = !m_Changed.wait_for(lock, Seconds(timeoutSeconds),
                                       [&] { return !m_Bytes.empty() || m_FailCode != 0 || m_Finished; });
        if (timedOut)
            return -1;
        if (!m_Bytes.empty())
        {
            const size_t count = std::min(max, m_Bytes.size());
            std::copy(m_Bytes.begin(), m_Bytes.begin() + static_cast<long>(count), out);
            m_Bytes.erase(m_Bytes.begin(), m_Bytes.begin() + static_cast<long>(count));
            return static_cast<long>(count);
        }
        return m_FailCode != 0 ? -1 : 0;
    }
    std::string FailText()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_FailText;
    }

private:
    static std::chrono::milliseconds Seconds(double seconds)
    {
        return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    URLLoading::ConnectionResponse m_Response;
    bool m_HaveResponse = false;
    std::deque<uint8_t> m_Bytes;
    int m_FailCode = 0;
    std::string m_FailText;
    bool m_Finished = false;
};
} // namespace

// ---- The single instance ------------------------------------------------------------------

PackageManager::PackageManager()
{
    s_Instance = this;
}

PackageManager::~PackageManager()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void PackageManager::Awake()
{
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(OrvaneEngine::MonoBehaviourRef(this).get_gameObject());
}

PackageManager* PackageManager::get_Instance()
{
    if (s_Instance != nullptr)
        return s_Instance;
    OrvaneEngine::ObjectRef<> found =
        OrvaneEngine::ObjectRef<>::FindObjectOfType(OrvaneEngine::AssetBundleRef::TypeOf(typeid(PackageManager)));
    if (found)
        return static_cast<PackageManager*>(found.GetWrapper());
    OrvaneEngine::GameObjectRef host = OrvaneEngine::GameObjectRef::New(kObjectName);
    return host.AddComponent<PackageManager>().GetWrapper();
}

void PackageManager::ResetForTests()
{
    s_Reachability = nullptr;
    s_DownloadTimeoutSeconds = 20.0;
}

std::string PackageManager::DownloadError() const
{
    std::lock_guard<std::mutex> lock(m_ErrorLock);
    return m_DownloadError;
}

// ---- Versions -----------------------------------------------------------------------------

std::string PackageManager::RecordPath(int kind)
{
    const std::string base = Base::PahtUtils::PersistentDataPath();
    return base.empty() ? std::string() : base + "/" + (kind == 0 ? kIgnoredAppFile : kIgnoredResFile);
}

std::string PackageManager::GetCurrentVersion(int kind) const
{
    const std::string fallback =
        kind == 0 ? Resources()->GetBinVersion() : std::to_string(Resources()->GetResVersion());
    const std::string path = RecordPath(kind);
    const std::string record = path.empty() ? std::string() : Trim(ReadFileText(path));
    if (record.empty())
        return fallback;
    // The larger of the running version and the ignored one.
    int cmp = 0;
    if (!CompareVersionTexts(fallback, record, cmp))
    {
        LogModule::Warn("PackageManager: cannot compare the versions {0} and {1}", fallback, record);
        return fallback;
    }
    return cmp < 0 ? record : fallback;
}

void PackageManager::IgnoreVersion(int kind) const
{
    const std::string path = RecordPath(kind);
    if (path.empty())
        return;
    const std::string version = kind == 0 ? m_RemoteAppVersion : std::to_string(m_RemoteResVersion);
    if (!StoreFileAtomically(path, version.data(), version.size()))
        LogModule::Warn("PackageManager: the ignored version cannot be kept at {0}", path);
}

bool PackageManager::IsAppVersionNeedUpdate(bool useIgnored) const
{
    if (m_RemoteAppVersion.empty())
        return Resources()->IsAppVersionNeedUpdate();
    const std::string current = useIgnored ? GetCurrentVersion(0) : Resources()->GetBinVersion();
    return ResManager::IsAppVersionUpdated(current, m_RemoteAppVersion);
}

bool PackageManager::IsResVersionNeedUpdate() const
{
    long long current = -1;
    if (!ParseInt(GetCurrentVersion(1), current))
        current = 0;
    LogModule::Info("PackageManager: resources {0} on the server, {1} here", m_RemoteResVersion,
                    static_cast<int64_t>(current));
    return current < m_RemoteResVersion;
}

bool PackageManager::GetSplitString(const std::string& line, std::string& value)
{
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    value = line.substr(equals + 1);
    return true;
}

bool PackageManager::ReadPackageInfo(const std::string& text)
{
    return ParsePackageInfo(text, m_Info);
}

int64_t PackageManager::ParseContentRangeStart(const std::string& value)
{
    size_t at = 0;
    // Digits up to a bound far past any package, so that the sum never overflows; -1 for none.
    auto number = [&]() -> int64_t
    {
        const size_t from = at;
        int64_t n = 0;
        for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at)
        {
            if (n >= (int64_t(1) << 50))
                return -1;
            n = n * 10 + (value[at] - '0');
        }
        return at > from ? n : -1;
    };
    if (value.compare(0, 6, "bytes ") != 0)
        return -1;
    at = 6;
    const int64_t first = number();
    if (first < 0 || at >= value.size() || value[at++] != '-')
        return -1;
    const int64_t last = number();
    if (last < first || at >= value.size() || value[at++] != '/')
        return -1;
    if (at + 1 == value.size() && value[at] == '*')
        return first;
    const int64_t complete = number();
    return complete > last && at == value.size() ? first : -1;
}

bool PackageManager::ParsePackageInfo(const std::string& text, PackageInfoFields& fields)
{
    std::vector<std::string> lines = SplitLines(text, "\r\n");
    if (lines.size() < 5)
        lines = SplitLines(text, "\n");
    if (lines.size() < 5)
        return false;
    std::string value;
    long long number = 0;
    for (int flag = 0; flag < 2; ++flag)
    {
        if (GetSplitString(lines[flag], value))
        {
            if (!ParseInt(value, number))
            {
                LogModule::Warn("PackageManager: line {0} of the package info is no number: {1}", flag + 1,
                                lines[flag]);
                return false;
            }
            (flag == 0 ? fields.forcedAppUpdate : fields.offerResourceUpdate) = number > 0;
        }
    }
    GetSplitString(lines[2], fields.appNotesUrl);
    GetSplitString(lines[3], fields.resNotesUrl);
    GetSplitString(lines[4], fields.packageUrl);
    return true;
}

// ---- Checks -------------------------------------------------------------------------------

void PackageManager::CheckVersion()
{
    const int reachability = s_Reachability ? s_Reachability() : OrvaneInternetReachability();
    if (reachability == 0)
    {
        ZQ::ADD_MSG(kTextNoNetwork);
        return;
    }
    m_RemoteAppVersion.clear();
    m_RemoteResVersion = 0;
    m_Info.forcedAppUpdate = false;
    m_Info.offerResourceUpdate = false;
    // A manual check forgets every ignored version.
    IgnoreVersion(0);
    IgnoreVersion(1);
    OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(StartCheckVersion(false));
}

System::Collections::EnumeratorRoutine PackageManager::StartCheckVersion(bool fromResourceUpdate)
{
    if (fromResourceUpdate)
    {
        m_RemoteAppVersion = Resources()->GetBinVersionRemote();
        m_RemoteResVersion = Resources()->GetResVersion();
    }
    else
    {
        const std::string url = Resources()->GetVersionInfoUrl();
        if (url.empty())
            co_return;
        ScriptRef<OrvaneEngine::WWW> download = Scripting::New<OrvaneEngine::WWW>(url);
        co_yield download;
        const std::optional<std::string> error = download->get_error();
        if (error && !error->empty())
        {
            LogModule::Error("PackageManager: the version info cannot be read: {0}", *error);
            VqGUI::CommonDlg::GuiCommonDlg::ShowOk(ZQ::GET_STR(kTextNothingNewer), nullptr, "", 0);
            co_return;
        }
        m_RemoteResVersion = -1;
        const std::optional<std::vector<uint8_t>> bytes = download->get_bytes();
        const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
        download->Dispose();
        if (!ResManager::TryGetVersionNumber(text, m_RemoteAppVersion, m_RemoteResVersion))
            co_return;
    }
    if (ResManager::IsAppVersionUpdated(GetCurrentVersion(0), m_RemoteAppVersion))
    {
        co_yield GetPackageInfo();
        VqGUI::CommonDlg::GuiCommonDlg::ShowAutoUpdate(m_Info.appNotesUrl, 0);
        co_return;
    }
    LogModule::Info("PackageManager: the application {0} is current", GetCurrentVersion(0));
    if (IsResVersionNeedUpdate())
    {
        co_yield GetPackageInfo();
        if (m_Info.offerResourceUpdate)
        {
            VqGUI::CommonDlg::GuiCommonDlg::ShowAutoUpdate(m_Info.resNotesUrl, 1);
            co_return;
        }
    }
    else
        LogModule::Info("PackageManager: the resources {0} are current", GetCurrentVersion(1));
    if (!fromResourceUpdate)
        VqGUI::CommonDlg::GuiCommonDlg::ShowOk(ZQ::GET_STR(kTextNothingNewer), nullptr, "", 0);
}

System::Collections::EnumeratorRoutine PackageManager::GetPackageInfo()
{
    const std::string url = Resources()->FormatUrl(kPackageInfoFile);
    LogModule::Info("PackageManager: package info {0}", URLLoading::URLForLog(url));
    if (url.empty())
        co_return;
    ScriptRef<OrvaneEngine::WWW> download = Scripting::New<OrvaneEngine::WWW>(url);
    co_yield download;
    const std::optional<std::string> error = download->get_error();
    if (error && !error->empty())
        co_return;
    const std::optional<std::vector<uint8_t>> bytes = download->get_bytes();
    ReadPackageInfo(bytes ? std::string(bytes->begin(), bytes->end()) : std::string());
    download->Dispose();
}

// ---- Package download ---------------------------------------------------------------------

void PackageManager::DownPackage(const std::string& path, const ProcessCallback& callback)
{
    m_Status = 0;
    m_StopRequested = false;
    m_DownloadFailed = false;
    // The bytes go to a temporary copy that replaces the file only when every write succeeded:
    // a full disk never leaves a package shorter or different from what was there.
    AtomicFileWriter file;
    std::error_code code;
    int64_t oldLength = 0;
    bool opened = false;
    if (std::filesystem::is_regular_file(path, code))
    {
        oldLength = static_cast<int64_t>(std::filesystem::file_size(path, code));
        // The last bytes are fetched again: a broken-off write may have left them wrong.
        m_ResumeOffset = oldLength > 10 ? oldLength - 10 : oldLength;
        m_Downloaded = 0;
        opened = file.Open(path, true, m_ResumeOffset);
    }
    else
    {
        opened = file.Open(path);
        m_ResumeOffset = 0;
        m_Downloaded = 0;
        m_Total = 0;
    }
    auto fail = [&](int32_t status, const std::string& text)
    {
        LogModule::Error("PackageManager: the package download failed: {0}", text);
        {
            std::lock_guard<std::mutex> lock(m_ErrorLock);
            m_DownloadError = text;
        }
        m_DownloadFailed = true;
        m_Status = status;
    };
    if (!opened)
    {
        fail(-1, "cannot open " + path + " (" + file.Error() + ")");
        if (callback)
            callback(m_Downloaded, m_Total);
        return;
    }

    URLLoading::ConnectionRequest request;
    request.url = m_Info.packageUrl;
    if (m_ResumeOffset > 0)
        request.headers.push_back({"Range", "bytes=" + std::to_string(static_cast<uint32_t>(m_ResumeOffset)) + "-"});
    auto stream = std::make_shared<PackageStream>();
    const URLLoading::ConnectionID connection = URLLoading::StartConnection(request, stream);
    URLLoading::ConnectionResponse response;
    const PackageStream::Wait wait = stream->WaitForResponse(s_DownloadTimeoutSeconds, response);
    bool ok = false;
    bool writeFailed = false;
    if (wait == PackageStream::Wait::TimedOut)
        fail(kStatusTimeout, "no answer in time");
    else if (wait == PackageStream::Wait::Failed)
        fail(-2, stream->FailText());
    else if (response.status >= 400)
        fail(response.status, URLLoading::HTTPReasonPhrase(response.status));
    else
    {
        if (m_ResumeOffset > 0 && response.status != 206)
        {
            // The server sent the whole file: start it over.
            if (!file.Open(path))
                writeFailed = true;
            m_ResumeOffset = 0;
        }
        else if (m_ResumeOffset > 0 && ContentRangeStart(response) != m_ResumeOffset)
        {
            // Bytes from elsewhere in the file would be appended at the wrong place.
            fail(-2, "the server's range does not start at " + std::to_string(m_ResumeOffset));
            URLLoading::DestroyConnection(connection);
            if (callback)
                callback(m_Downloaded, m_Total);
            return;
        }
        const bool knownLength = response.expectedLength >= 0;
        m_Total = knownLength ? response.expectedLength + m_ResumeOffset : 0;
        m_Downloaded = m_ResumeOffset;
        ok = !writeFailed;
        if (writeFailed)
            fail(-1, "cannot write " + path + " (" + file.Error() + ")");
        uint8_t buffer[1024];
        while (ok && !m_StopRequested && (!knownLength || m_Total > 0))
        {
            bool timedOut = false;
            const long count = stream->Read(buffer, sizeof(buffer), s_DownloadTimeoutSeconds, timedOut);
            if (count < 0)
            {
                if (timedOut)
                    fail(kStatusTimeout, "the download stalled");
                else
                    fail(-2, stream->FailText());
                ok = false;
                break;
            }
            if (count == 0)
                break;
            if (!file.Write(buffer, static_cast<size_t>(count)))
            {
                fail(-1, "cannot write " + path + " (" + file.Error() + ")");
                writeFailed = true;
                ok = false;
                break;
            }
            m_Downloaded += count;
            if (!knownLength)
                m_Total = m_Downloaded.load();
            callback(m_Downloaded, m_Total);
        }
    }
    URLLoading::DestroyConnection(connection);
    // What was written is a prefix of the package that the next attempt resumes from; it
    // replaces the old file unless a write failed or it holds less than the old file did.
    if (!writeFailed && (ok || file.Written() >= oldLength) && !file.Commit())
    {
        fail(-1, "cannot store " + path + " (" + file.Error() + ")");
        ok = false;
    }
    if (ok)
        callback(m_Total, m_Total);
    if (callback)
        callback(m_Downloaded, m_Total);
}

MonoClass* PackageManager::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "PackageManager")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<PackageManager>()
        .Method<&PackageManager::Awake>("Awake");
}
