#pragma once
// Stores of downloaded or copied bytes that a failure cannot leave half done: the bytes go to
// a temporary file beside the target, are synced, and replace the target by a rename. On any
// failure (a full disk, a file-size limit, a stop) the temporary is removed and whatever was at
// the target before is still there, whole.
#include <cstddef>
#include <cstdint>
#include <string>

class AtomicFileWriter
{
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter(); // abandons a store that was not committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the target's missing folders and the temporary file. When keepExisting is set,
    // the temporary starts as a copy of the target's first keepBytes bytes (a resumed download).
    bool Open(const std::string& path, bool keepExisting = false, int64_t keepBytes = 0);
    // Appends; false (and the error kept) when the bytes could not all be written.
    bool Write(const void* bytes, size_t length);
    // Syncs, renames over the target and syncs the folder; false leaves the target as it was.
    bool Commit();
    // Removes the temporary; the target is untouched.
    void Abandon();

    int64_t Written() const { return m_Written; }
    const std::string& TemporaryPath() const { return m_Temporary; }
    // The reason of the first failure ("write: File too large"), empty while there is none.
    const std::string& Error() const { return m_Error; }

private:
    bool Fail(const char* what, int error);

    std::string m_Path;
    std::string m_Temporary;
    std::string m_Error;
    int m_Fd = -1;
    int64_t m_Written = 0;
};

// The whole store in one call; error (when given) receives the reason of a failure.
bool StoreFileAtomically(const std::string& path, const void* bytes, size_t length, std::string* error = nullptr);
