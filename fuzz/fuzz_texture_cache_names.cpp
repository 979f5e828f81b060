// Picture names come from game tables and the server. Whatever the name, its cache file must lie
// below the cache folder of the persistent data folder and its address must be the server's base
// followed by escaped path parts only; a refused name gives neither.
#include "fuzz/FuzzGameFolders.h"
#include "game/Base/PahtUtils.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameLogic/TextureManager.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace TextureCacheNamesFuzz
{
const char* const kBase = "http://images.invalid/root";
std::string g_CacheFolder;
} // namespace TextureCacheNamesFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace TextureCacheNamesFuzz;
    QuietGameFolders();
    const std::string home =
        std::filesystem::temp_directory_path().string() + "/orvane-fuzz-texcache-" + std::to_string(getpid());
    std::filesystem::create_directories(home + "/Documents");
    AppFolders::Folders folders;
    folders.documents = home + "/Documents";
    AppFolders::Configure(folders);
    Base::PahtUtils::ResetForTests();
    g_CacheFolder =
        std::filesystem::path(Base::PahtUtils::PersistentDataPath() + "/" + GameLogic::TextureManager::kCachePrefix)
            .lexically_normal()
            .string();
    GameContent::Config::SetCommonConfigStringForTests(GameLogic::TextureManager::kServerKey, kBase);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TextureCacheNamesFuzz;
    using GameLogic::TextureManager;
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string path = TextureManager::GetCachePath(name, false);
    const std::string url = TextureManager::GetTextureUrl(name);
    const bool safe = TextureManager::IsSafeName(name);
    if (path.empty() != !safe || url.empty() != !safe)
        abort();
    if (!safe)
        return 0;
    const std::string normal = std::filesystem::path(path).lexically_normal().string();
    if (normal.rfind(g_CacheFolder, 0) != 0 || normal.size() <= g_CacheFolder.size())
        abort();
    // base "/" parts "?t=" digits, every part made of unreserved characters and %XX only.
    const std::string base = std::string(kBase) + "/";
    if (url.rfind(base, 0) != 0)
        abort();
    const size_t query = url.find(TextureManager::kQueryText, base.size());
    if (query == std::string::npos)
        abort();
    for (size_t i = base.size(); i < query; ++i)
    {
        const char c = url[i];
        const bool allowed = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
                             c == '~' || c == '/' || c == '%';
        if (!allowed)
            abort();
        if (c == '%' && (i + 2 >= query || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
                         !std::isxdigit(static_cast<unsigned char>(url[i + 2]))))
            abort();
    }
    for (size_t i = query + std::string(TextureManager::kQueryText).size(); i < url.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(url[i])))
            abort();
    return 0;
}
