#pragma once
// The built-in skin's part of the default resources, built from the real source
// (content/builtin) into a temporary folder with the content builder and loaded through the
// persistent manager as the app loads it: the skin, its script and its 26 textures, and the access
// dialog's script and warning icon. A test may edit the skin's source object first, or the stored
// bytes after, to damage it.
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OrvaneEngine
{
class GUISkin;
}

namespace IMGUIStoredSkinTesting
{
// The kept entries of the source's object list, one an entry, as the source writes them.
using EditSource = std::function<void(std::vector<std::string>& entries)>;
using EditBytes = std::function<void(std::vector<uint8_t>& bytes)>;

class StoredSkinResources
{
public:
    // The file system and the persistent manager are started when they are not running (and
    // stopped again by the destructor).
    StoredSkinResources();
    ~StoredSkinResources();
    StoredSkinResources(const StoredSkinResources&) = delete;
    StoredSkinResources& operator=(const StoredSkinResources&) = delete;

    // Writes the file and registers the built-in resources over it; false with the reason.
    bool Write(const EditSource& editSource = {}, const EditBytes& editBytes = {}, std::string* error = nullptr);

    // The skin's source entries (its script and the skin) as the default resources' source holds
    // them, written from a skin: every texture reference by the file ID the resources give it.
    static std::string SourceEntriesOf(const OrvaneEngine::GUISkin& skin);

    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;

private:
    bool m_OwnsPersistentManager = false;
};

// The default resources' source, read whole.
std::string DefaultResourcesSourcePath();
} // namespace IMGUIStoredSkinTesting
