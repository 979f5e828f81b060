/*
 * Answers folder queries from one process-wide set of paths guarded by a mutex, and marks files as
 * not to be backed up. The set is either configured by a caller or worked out by the first query
 * from the executable's folder and the state folder; Reset returns it to the state where the next
 * query works it out again.
 */
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/StateFolder/StateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
struct State
{
    std::mutex mutex;
    bool resolved = false;
    bool configured = false;
    AppFolders::Folders folders;
};

State& GetState()
{
    static State state;
    return state;
}

std::string ExecutableFolder()
{
    char buffer[4096];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    // "/opt/game/app" gives "/opt/game", and "/app" gives "/" rather than an empty path.
    return slash == 0 ? std::string("/") : slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void CreateFolderChain(const std::string& path)
{
    // Makes each parent before its child: "/a/b" makes "/a", then "/a/b" when no slash is left.
    // The result of mkdir is ignored, as folders that already exist fail too. The search starts at
    // 1 to pass over the leading slash.
    for (size_t at = path.find('/', 1); !path.empty(); at = path.find('/', at + 1))
    {
        mkdir(path.substr(0, at).c_str(), 0700);
        if (at == std::string::npos)
            break;
    }
}

const char* Query(std::string AppFolders::Folders::*member)
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.resolved)
    {
        state.resolved = true;
        if (!state.configured)
        {
            state.folders = AppFolders::FromDataAndStateFolders(ExecutableFolder(), AppFolders::DefaultStateFolder());
            // Empty when there is no state folder, and then there is nothing to create. The
            // library folder needs no call of its own, being the parent of caches.
            if (!state.folders.caches.empty())
            {
                CreateFolderChain(state.folders.documents);
                CreateFolderChain(state.folders.caches);
            }
        }
    }
    const std::string& value = state.folders.*member;
    // The pointer leads into the shared state and outlives the lock, so a caller that must keep
    // the path across a Configure or Reset has to copy it.
    return value.empty() ? nullptr : value.c_str();
}
} // namespace

namespace AppFolders
{
std::string DefaultStateFolder()
{
    return OrvaneStateFolder();
}

Folders FromDataAndStateFolders(const std::string& dataFolder, const std::string& stateFolder)
{
    Folders folders;
    folders.bundle = dataFolder;
    if (!stateFolder.empty())
    {
        folders.documents = stateFolder + "/Documents";
        folders.library = stateFolder + "/Library";
        folders.caches = stateFolder + "/Library/Caches";
    }
    return folders;
}

void Configure(const Folders& folders)
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.folders = folders;
    state.configured = true;
    // Marks the set as resolved so that no query replaces it with defaults; configured folders are
    // therefore not created on disk.
    state.resolved = true;
}

void Reset()
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.folders = Folders();
    state.configured = false;
    state.resolved = false;
}

std::optional<Folders> Configured()
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.configured)
        return std::nullopt;
    return state.folders;
}

void Restore(const std::optional<Folders>& folders)
{
    // Takes no lock here, since Configure and Reset each lock the same non-recursive mutex.
    if (folders)
        Configure(*folders);
    else
        Reset();
}
} // namespace AppFolders

const char* OrvaneApplicationDir()
{
    return Query(&AppFolders::Folders::bundle);
}

const char* OrvaneDocumentsDir()
{
    return Query(&AppFolders::Folders::documents);
}

const char* OrvaneLibraryDir()
{
    return Query(&AppFolders::Folders::library);
}

const char* OrvaneCachesDir()
{
    return Query(&AppFolders::Folders::caches);
}

int OrvaneUpdateNoBackupFlag(const char* path, int set)
{
    if (path == nullptr)
        return 0;
    int result;
    if (set != 0)
    {
        const char value = 1;
        result = setxattr(path, kNoBackupAttributeName, &value, 1, 0);
    }
    else
    {
        // Clearing an attribute the file does not have fails like any other removal, so a
        // caller can tell a flag it reset from one that was never set.
        result = removexattr(path, kNoBackupAttributeName);
        if (result != 0 && errno == ENODATA)
            return 0;
    }
    if (result != 0 && errno == ENOTSUP)
        result = 0; // no extended attributes here: nothing is backed up from this file system
    return result == 0 ? 1 : 0;
}
