#include "game/Base/PahtUtils.h"

#include "Platform/AppFolders/AppFolders.h"
#include "game/Global/PlatFormFunc.h"

#include <filesystem>
#include <mutex>
#include <optional>

namespace Base
{
namespace
{
constexpr const char* kPersistentProbe = "WriteTest";
constexpr const char* kTemporaryProbe = "WriteTestTemp";
constexpr const char* kAlertTitle = "Storage";
constexpr const char* kNoPersistentText = "No writable folder for the game's files was found; nothing can be saved.";
constexpr const char* kNoTemporaryText = "No writable folder for the game's caches was found; nothing can be cached.";

// The managed log asks from whichever thread logs first.
std::mutex s_Lock;
std::optional<std::string> s_Persistent;
std::optional<std::string> s_Temporary;

std::string FolderOrEmpty(const char* folder)
{
    return folder ? std::string(folder) : std::string();
}
} // namespace

std::string PahtUtils::EnginePersistentDataPath()
{
    return FolderOrEmpty(OrvaneDocumentsDir());
}

std::string PahtUtils::EngineTemporaryCachePath()
{
    return FolderOrEmpty(OrvaneCachesDir());
}

bool PahtUtils::CheckWriteable(const std::string& path, const std::string& probe)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path) / probe;
    if (std::filesystem::is_directory(folder, error))
        return true;
    return std::filesystem::create_directories(folder, error) && !error;
}

std::string PahtUtils::PersistentDataPath()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Persistent)
        return *s_Persistent;
    const std::string candidate = EnginePersistentDataPath();
    if (!candidate.empty() && CheckWriteable(candidate, kPersistentProbe))
        return *(s_Persistent = candidate);
    PlatFormFunc::MessageBox(kAlertTitle, kNoPersistentText);
    return *(s_Persistent = std::string());
}

std::string PahtUtils::TemporaryCachePath()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Temporary)
        return *s_Temporary;
    for (const std::string& candidate : {EngineTemporaryCachePath(), EnginePersistentDataPath()})
    {
        if (!candidate.empty() && CheckWriteable(candidate, kTemporaryProbe))
            return *(s_Temporary = candidate);
    }
    PlatFormFunc::MessageBox(kAlertTitle, kNoTemporaryText);
    return *(s_Temporary = std::string());
}

void PahtUtils::ResetForTests()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Persistent.reset();
    s_Temporary.reset();
}
} // namespace Base
