#pragma once
// The folders a phone gives every application (its bundle, documents, library and caches)
// as configured folders on this host. The app takes them from its data folder (the bundle)
// and a per-user state folder; tests configure a temporary folder. Unconfigured, the bundle
// is the executable's folder and the others lie in the default state folder.
#include <optional>
#include <string>

namespace AppFolders
{
struct Folders
{
    std::string bundle;
    std::string documents;
    std::string library;
    std::string caches;
};

// The per-user state folder (OrvaneStateFolder); empty when none applies.
std::string DefaultStateFolder();
// bundle = the data folder; Documents, Library and Library/Caches below the state folder.
Folders FromDataAndStateFolders(const std::string& dataFolder, const std::string& stateFolder);

// Replaces the folders; an empty member makes its query answer null. Pointers returned
// earlier by the queries below stay valid only until the next Configure or Reset.
void Configure(const Folders& folders);
// Back to the unconfigured defaults (tests).
void Reset();
// The folders last configured, or nothing while the defaults apply: a test that configures
// its own folders puts these back when it ends, so an outer configuration survives it.
std::optional<Folders> Configured();
void Restore(const std::optional<Folders>& folders);
} // namespace AppFolders

// Each returns the folder's path (cached from the first call), or null when there is none.
// The default state folders are created on first use.
const char* OrvaneApplicationDir();
const char* OrvaneDocumentsDir();
const char* OrvaneLibraryDir();
const char* OrvaneCachesDir();

// Sets (set non-zero) or clears the do-not-back-up extended attribute of the path. Positive
// on success; a file system without extended attributes has nothing to back up from, so
// the call is then a successful no-op.
int OrvaneUpdateNoBackupFlag(const char* path, int set);

// The attribute's name on this host (user namespace).
constexpr const char* kNoBackupAttributeName = "user.orvane.nobackup";
