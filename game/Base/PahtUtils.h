// The writable base folders of the game's own files, tested once: the persistent data path
// and the temporary cache path. When none is writable the user sees one alert and the empty
// text answers from then on; callers refuse an empty base rather than write at the root.
#pragma once

#include <string>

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

    // Forgets both cached paths (tests).
    static void ResetForTests();
};
} // namespace Base
