/*
 * Hands out pictures by name as sprites, from a disk cache or by download over Wi-Fi. GetSprite
 * returns at once: null may mean that the picture is still on its way, and a caller learns of
 * progress through the AddImageLoaded callbacks and asks again. Each source has its own map, queue
 * and running flag, so that one load per source is under way at a time. A finished load stores its
 * sprite, leaves the queue, lowers its flag and calls DownContinue, which runs the callbacks and
 * starts the next; Update picks up what stayed behind.
 */
#include "game/GameLogic/TextureManager.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/Reachability/Reachability.h"
#include "Runtime/Utilities/AtomicFileStore.h"
#include "game/AppLogic/AppManager.h"
#include "game/Base/PahtUtils.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "scripting-api/AssetBundleRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/Time.h"
#include "scripting-api/WWW.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace GameLogic
{
namespace
{
// Empty parts are kept: a//b gives a, an empty part and b, and an empty name gives one empty part.
// Judging them is left to the caller.
std::vector<std::string> SplitName(const std::string& name)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true)
    {
        const size_t slash = name.find('/', start);
        parts.push_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

// Drops a pending entry of the queue (a finished load), wherever it stands.
void RemoveFromQueue(std::deque<std::string>& queue, const std::string& name)
{
    const auto found = std::find(queue.begin(), queue.end(), name);
    if (found != queue.end())
        queue.erase(found);
}

// A sprite over the whole downloaded texture, pivot in the middle; null when the download
// held no picture.
TextureManager::SpriteRef SpriteOfDownload(OrvaneEngine::WWW& download, OrvaneEngine::Texture2D*& texture)
{
    texture = dynamic_cast<OrvaneEngine::Texture2D*>(download.get_texture());
    if (texture == nullptr)
        return TextureManager::SpriteRef();
    const float width = static_cast<float>(texture->get_width());
    const float height = static_cast<float>(texture->get_height());
    return OrvaneEngine::Sprite::Create(texture, OrvaneEngine::Rect(0, 0, width, height),
                                        OrvaneEngine::Vector2(0.5f, 0.5f), 100.0f);
}

bool HasError(OrvaneEngine::WWW& download, std::string& error)
{
    const std::optional<std::string> text = download.get_error();
    if (!text || text->empty())
        return false;
    error = *text;
    return true;
}
} // namespace

TextureManager::TextureManager()
{
    s_Instance = this;
}

TextureManager::~TextureManager()
{
    // A newer object may have taken over the pointer, and it must stay registered when the older
    // one goes.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void TextureManager::Awake()
{
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(OrvaneEngine::MonoBehaviourRef(this).get_gameObject());
}

void TextureManager::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

// Tries the registered object, then one the engine can find, and only then makes a host object
// with the component, so a call can create a game object.
TextureManager* TextureManager::get_Instance()
{
    if (s_Instance != nullptr)
        return s_Instance;
    OrvaneEngine::ObjectRef<> found =
        OrvaneEngine::ObjectRef<>::FindObjectOfType(OrvaneEngine::AssetBundleRef::TypeOf(typeid(TextureManager)));
    if (found)
        return static_cast<TextureManager*>(found.GetWrapper());
    OrvaneEngine::GameObjectRef host = OrvaneEngine::GameObjectRef::New(kObjectName);
    return host.AddComponent<TextureManager>().GetWrapper();
}

int TextureManager::Reachability()
{
    return s_Reachability ? s_Reachability() : OrvaneInternetReachability();
}

bool TextureManager::IsSafeName(const std::string& name)
{
    if (name.empty())
        return false;
    for (const std::string& part : SplitName(name))
    {
        if (!Base::PahtUtils::IsPlainComponent(part))
            return false;
        // A backslash is a separator on Windows and a zero byte ends a path passed to the system,
        // so either could make the real path differ from the name checked here.
        if (part.find('\0') != std::string::npos || part.find('\\') != std::string::npos)
            return false;
    }
    return true;
}

// Percent-encodes the bytes outside the URL unreserved set one by one: a space becomes %20, and a
// UTF-8 character of three bytes becomes three such groups. A slash would turn into %2F, which is
// why GetTextureUrl splits the name first.
std::string TextureManager::EscapePathPart(const std::string& part)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(part.size());
    for (const char c : part)
    {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved)
            escaped.push_back(c);
        else
        {
            escaped.push_back('%');
            escaped.push_back(kHex[byte >> 4]);
            escaped.push_back(kHex[byte & 0xF]);
        }
    }
    return escaped;
}

// An empty result means a refused name or no data folder. With create set, a folder that cannot be
// made is just logged and the path is still returned, so the later write has to handle its own
// failure.
std::string TextureManager::GetCachePath(const std::string& name, bool create)
{
    if (!IsSafeName(name))
    {
        LogModule::Warn("TextureManager: refused the picture name {0}", name);
        return std::string();
    }
    const std::string base = Base::PahtUtils::PersistentDataPath();
    if (base.empty())
        return std::string();
    const std::filesystem::path path = std::filesystem::path(base) / (std::string(kCachePrefix) + name);
    // The parts are plain, so the joined path stays below the base; checked again in case a
    // part the component rule lets through still climbs (it must not).
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(base);
    // With base /d, a path that normalises to /x gives ../x here and is refused. The check works
    // on the text alone and does not follow links on disk.
    if (relative.empty() || *relative.begin() == "..")
    {
        LogModule::Warn("TextureManager: refused the picture name {0}", name);
        return std::string();
    }
    if (create)
    {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error)
            LogModule::Warn("TextureManager: cannot make the cache folder {0}: {1}", path.parent_path().string(),
                            error.message());
    }
    return path.string();
}

std::string TextureManager::ServerBase()
{
    const AppLogic::AppManager* app = Singleton<AppLogic::AppManager>::InstanceIfExists();
    const bool debug = app != nullptr && app->IsDebug();
    return GameContent::Config::GetCommonConfigString(debug ? kServerDebugKey : kServerKey);
}

std::string TextureManager::GetTextureUrl(const std::string& name)
{
    if (!IsSafeName(name))
    {
        LogModule::Warn("TextureManager: refused the picture name {0}", name);
        return std::string();
    }
    std::string url = ServerBase();
    if (url.empty())
        return std::string();
    for (const std::string& part : SplitName(name))
    {
        if (url.empty() || url.back() != '/')
            url.push_back('/');
        url += EscapePathPart(part);
    }
    // The clock reading makes successive URLs for one picture differ, so a cache keyed by URL
    // finds no match. It is not calendar time.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return url + kQueryText + std::to_string(stamp);
}

OrvaneEngine::Sprite* TextureManager::GetSprite(const std::string& name)
{
    const std::string cachePath = GetCachePath(name, false);
    if (cachePath.empty())
        return nullptr;
    std::error_code error;
    if (std::filesystem::is_regular_file(cachePath, error))
    {
        const auto known = m_CachedSprites.find(name);
        if (known != m_CachedSprites.end())
            return known->second.Get();
        // The null entry marks the name as asked for: until it is replaced, further calls return
        // null from the map and do not queue the name again. A failed load leaves null here too,
        // so the name is not retried until the map is cleared.
        m_CachedSprites.emplace(name, SpriteRef());
        m_CacheQueue.push_back(name);
        ServeQueues();
        return nullptr;
    }
    const auto known = m_RemoteSprites.find(name);
    if (known != m_RemoteSprites.end())
        return known->second.Get();
    // Without Wi-Fi, or without an image server in the settings, a name is not even
    // remembered: it is asked for again next time.
    if (Reachability() != kWifi || ServerBase().empty())
        return nullptr;
    // The same marker for downloads; ClearnRemote or Release removes it and so allows another try.
    m_RemoteSprites.emplace(name, SpriteRef());
    m_RemoteQueue.push_back(name);
    ServeQueues();
    return nullptr;
}

void TextureManager::Update()
{
    if (!m_CacheRunning && !m_CacheQueue.empty())
        StartCache(m_CacheQueue.front());
    if (m_RemoteRunning || m_RemoteQueue.empty())
        return;
    // A download queue stopped by the network: the reachability is read from the system, so
    // it is asked again once a second rather than every frame.
    const float now = OrvaneEngine::Time::get_unscaledTime();
    if (now - m_LastReachabilityCheck < kRetryInterval)
        return;
    m_LastReachabilityCheck = now;
    if (Reachability() == kWifi)
        StartRemote(m_RemoteQueue.front());
}

void TextureManager::ServeQueues()
{
    if (!m_RemoteRunning && !m_RemoteQueue.empty() && Reachability() == kWifi)
        StartRemote(m_RemoteQueue.front());
    if (!m_CacheRunning && !m_CacheQueue.empty())
        StartCache(m_CacheQueue.front());
}

void TextureManager::StartRemote(const std::string& name)
{
    // Raised before the coroutine starts, because the load itself lowers it at its end.
    m_RemoteRunning = true;
    OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(LoadImgRemote(name));
}

void TextureManager::StartCache(const std::string& name)
{
    m_CacheRunning = true;
    OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(LoadImgCache(name));
}

// The name is taken by value: the queue entry it came from is erased before the coroutine ends,
// and the queue may be cleared during the wait.
System::Collections::EnumeratorRoutine TextureManager::LoadImgRemoted(std::string name)
{
    LogModule::Info("TextureManager: downloading the picture {0}", name);
    const auto start = std::chrono::steady_clock::now();
    ScriptRef<OrvaneEngine::WWW> download = Scripting::New<OrvaneEngine::WWW>(GetTextureUrl(name));
    co_yield download;
    SpriteRef sprite;
    std::string error;
    if (HasError(*download, error))
        LogModule::Warn("TextureManager: the picture {0} cannot be downloaded: {1}", name, error);
    else
    {
        OrvaneEngine::Texture2D* texture = nullptr;
        sprite = SpriteOfDownload(*download, texture);
        // Encoding anew means the cache holds PNG whatever picture format was downloaded.
        const std::optional<std::vector<uint8_t>> png = texture != nullptr ? texture->EncodeToPNG() : std::nullopt;
        const std::string path = GetCachePath(name, true);
        // Stored whole or not at all: a cut file would be found in the cache and shown as nothing.
        std::string failure;
        if (png && !path.empty() && !StoreFileAtomically(path, png->data(), png->size(), &failure))
            LogModule::Warn("TextureManager: cannot write the cache file {0}: {1}", path, failure);
    }
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    LogModule::LogDebug("TextureManager: {0} took {1} s", name, took);
    // Stored in both maps: once the file exists GetSprite looks in m_CachedSprites, and without an
    // entry there it would load the picture again from disk. A failed write does not take the
    // sprite away from this run. After a failed download both entries are null.
    m_RemoteSprites[name] = sprite;
    m_CachedSprites[name] = sprite;
    download->Dispose();
    // The name must leave the queue and the flag must drop before DownContinue, or it would start
    // the same name again or start nothing.
    RemoveFromQueue(m_RemoteQueue, name);
    m_RemoteRunning = false;
    DownContinue(true);
}

System::Collections::EnumeratorRoutine TextureManager::LoadImgCached(std::string name)
{
    LogModule::Info("TextureManager: loading the cached picture {0}", name);
    const auto start = std::chrono::steady_clock::now();
    ScriptRef<OrvaneEngine::WWW> download =
        Scripting::New<OrvaneEngine::WWW>(std::string(kFileScheme) + GetCachePath(name, false));
    co_yield download;
    SpriteRef sprite;
    std::string error;
    // An error is not logged; it leaves the sprite null and the file on disk.
    if (!HasError(*download, error))
    {
        OrvaneEngine::Texture2D* texture = nullptr;
        sprite = SpriteOfDownload(*download, texture);
    }
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    LogModule::LogDebug("TextureManager: {0} took {1} s", name, took);
    m_CachedSprites[name] = sprite;
    download->Dispose();
    RemoveFromQueue(m_CacheQueue, name);
    m_CacheRunning = false;
    DownContinue(false);
}

void TextureManager::DownContinue(bool remote)
{
    // A callback may unregister itself (or another): call over a copy.
    const auto callbacks = m_OnImageLoaded;
    // A callback may call GetSprite and so start the next load, which is why the flags are tested
    // again below. Because of the copy, a callback removed during this round is still called in
    // it.
    for (const auto& [token, callback] : callbacks)
        callback();
    if (remote)
    {
        if (!m_RemoteRunning && !m_RemoteQueue.empty() && Reachability() == kWifi)
            StartRemote(m_RemoteQueue.front());
    }
    else if (!m_CacheRunning && !m_CacheQueue.empty())
        StartCache(m_CacheQueue.front());
}

// Forgets downloads that are waiting, done or failed. m_RemoteRunning is left alone: a load under
// way runs on, stores its sprite and lowers the flag itself.
void TextureManager::ClearnRemote()
{
    m_RemoteSprites.clear();
    m_RemoteQueue.clear();
}

// Clears both sources in the same way; files on disk and registered callbacks stay.
void TextureManager::Release()
{
    m_RemoteSprites.clear();
    m_CachedSprites.clear();
    m_RemoteQueue.clear();
    m_CacheQueue.clear();
}

int TextureManager::AddImageLoaded(std::function<void()> callback)
{
    // Tokens count up and are not given out again after a removal, so an old token cannot remove a
    // newer callback.
    const int token = m_NextToken++;
    m_OnImageLoaded.emplace_back(token, std::move(callback));
    return token;
}

void TextureManager::RemoveImageLoaded(int token)
{
    std::erase_if(m_OnImageLoaded, [token](const auto& entry) { return entry.first == token; });
}

// Puts the class under MonoBehaviour and binds three methods by name for the managed side; the
// rest stay callable from C++ only.
MonoClass* TextureManager::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "GameLogic", "TextureManager")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<TextureManager>()
        .Method<&TextureManager::Awake>("Awake")
        .Method<&TextureManager::Update>("Update")
        .Method<&TextureManager::OnDestroy>("OnDestroy");
}
} // namespace GameLogic
