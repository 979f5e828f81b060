// The pictures the bundles do not hold (item icons, pet pictures, talent icons): loaded from a
// cache file under the persistent data folder, or downloaded from the game's image server over
// Wi-Fi and written to that cache, then kept in memory as sprites. One load of each kind runs at
// a time, each queue served in order; images waiting for a name hear of every finished load.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "scripting-api/Sprite.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class TextureManager : public OrvaneEngine::MonoBehaviour
{
public:
    using SpriteRef = ScriptRef<OrvaneEngine::Sprite>;

    // The first manager among the loaded objects, else a new one on an object of its own that
    // outlives scene loads.
    static TextureManager* get_Instance();
    static TextureManager* InstanceIfExists() { return s_Instance; }
    TextureManager();
    ~TextureManager() override;
    void Awake();
    // A destroyed manager is no longer the instance, even while its wrapper lives on.
    void OnDestroy();
    // Starts a queued load that nothing is serving (after a reachability drop and return).
    void Update();

    // The picture of a name; null while it is not loaded (the load is queued, when it can be).
    OrvaneEngine::Sprite* GetSprite(const std::string& name);
    // The cache file of a name (its folder made when create is set); empty for a name whose
    // parts are not plain folder names, so no name reaches outside the cache folder.
    static std::string GetCachePath(const std::string& name, bool create);
    // The image server's address of a name, each path part escaped; empty for a refused name
    // and when the settings name no server.
    static std::string GetTextureUrl(const std::string& name);
    System::Collections::EnumeratorRoutine LoadImgRemote(const std::string& name) { return LoadImgRemoted(name); }
    System::Collections::EnumeratorRoutine LoadImgCache(const std::string& name) { return LoadImgCached(name); }
    // Tells the waiting images, then serves the next name of the kind that finished.
    void DownContinue(bool remote);
    void ClearnRemote();
    void Release();

    // ---- The loaded notice ----
    // Returns a token for RemoveImageLoaded.
    int AddImageLoaded(std::function<void()> callback);
    void RemoveImageLoaded(int token);

    // Whether a name may be asked for: its '/'-separated parts are plain folder names.
    static bool IsSafeName(const std::string& name);
    // One path part as the address holds it: everything but the unreserved characters as %XX.
    static std::string EscapePathPart(const std::string& part);

    // The network state (the platform's unless a test sets one): 0 none, 1 mobile, 2 Wi-Fi.
    static inline std::function<int()> s_Reachability;
    static MonoClass* Register(MonoImage* image);
    static void ResetForTests() { s_Reachability = nullptr; }

    static constexpr const char* kObjectName = "TextureManager";
    static constexpr const char* kCachePrefix = "ImageCache/";
    static constexpr const char* kServerKey = "ImageServerUrl";
    static constexpr const char* kServerDebugKey = "ImageServerUrlDebug";
    static constexpr const char* kQueryText = "?t=";
    static constexpr const char* kFileScheme = "file://";
    static constexpr int kWifi = 2;
    // Seconds between looks at the network while the download queue waits for Wi-Fi.
    static constexpr float kRetryInterval = 1.0f;

    // State the tests read.
    size_t RemoteQueueLength() const { return m_RemoteQueue.size(); }
    size_t CacheQueueLength() const { return m_CacheQueue.size(); }
    bool IsRemembered(const std::string& name) const
    {
        return m_RemoteSprites.count(name) != 0 || m_CachedSprites.count(name) != 0;
    }

private:
    System::Collections::EnumeratorRoutine LoadImgRemoted(std::string name);
    System::Collections::EnumeratorRoutine LoadImgCached(std::string name);
    static int Reachability();
    // The settings' image-server address (the debug one in debug mode).
    static std::string ServerBase();
    // Starts the first name of each queue whose kind has no load running.
    void ServeQueues();
    void StartRemote(const std::string& name);
    void StartCache(const std::string& name);

    std::map<std::string, SpriteRef> m_RemoteSprites;
    std::map<std::string, SpriteRef> m_CachedSprites;
    std::deque<std::string> m_RemoteQueue;
    std::deque<std::string> m_CacheQueue;
    std::vector<std::pair<int, std::function<void()>>> m_OnImageLoaded;
    int m_NextToken = 1;
    bool m_RemoteRunning = false;
    bool m_CacheRunning = false;
    float m_LastReachabilityCheck = -kRetryInterval;

    static inline TextureManager* s_Instance = nullptr;
};
} // namespace GameLogic
