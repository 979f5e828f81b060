// The writable base folders of the game's own files, tested once: the persistent data path
// and the temporary cache path. When none is writable the user sees one alert and the empty
// text answers from then on; callers refuse an empty base rather than write at the root.
#pragma once

#include <string>
#include <vector>

namespace Base
{
class PahtUtils
{
public:
    static std::string PersistentDataPath();
    static std::string TemporaryCachePath();
    // Creates path/probe when missing; false on any failure.
    static bool CheckWriteable(const std::string& path, const std::string& probe);

    // The engine's folders: the application's documents and caches folders.
    static std::string EnginePersistentDataPath();
    static std::string EngineTemporaryCachePath();

    // ---- Outside names as path components ----
    // The name as one path component: '/', '\\', '%', NUL and the other control characters
    // become %XX, and the names "." and ".." are written as %2E runs, so no name can climb out
    // of or reach across the folder it is placed in. Other names stay as they are.
    static std::string EncodeComponent(const std::string& name);
    // The persistent data path followed by the encoded components, one folder level each; empty
    // when there is no persistent data path or the joined path would not stay below it.
    static std::string PersistentPathOf(const std::vector<std::string>& names);
    // Whether base/name stays in base as one level: a name that is neither empty, "." nor ".."
    // and holds no separator and no "..".
    static bool IsPlainComponent(const std::string& name);
    // Creates the missing folders of path that lie below base, owner-only (they hold phone
    // numbers and e-mail addresses); false when one cannot be made.
    static bool CreatePrivateFolders(const std::string& base, const std::string& path);

    // Forgets both cached paths (tests).
    static void ResetForTests();
};
} // namespace Base
