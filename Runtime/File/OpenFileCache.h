#pragma once
// OpenFileCache: the read worker's last five files, kept open between reads. Used by one
// thread only. The least recently used file makes room for a new one.
#include <cstdint>
#include <memory>
#include <string>

class File;

class OpenFileCache
{
public:
    static constexpr int kSlotCount = 5;

    OpenFileCache();
    ~OpenFileCache();
    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;

    // The open file for the path (exact, case-sensitive match), opening it in the least
    // recently used slot when it is not cached; null (with an error logged) when it cannot
    // be opened.
    File* OpenCached(const std::string& path);
    void ForceClose(const std::string& path);
    void ForceCloseAll();

    // Tests: the path a slot holds (empty when free).
    const std::string& GetSlotPath(int slot) const { return m_Slots[slot].path; }

private:
    struct Slot
    {
        std::unique_ptr<File> file;
        std::string path;
        uint32_t stamp = 0;
    };
    void CloseSlot(Slot& slot);

    Slot m_Slots[kSlotCount];
    uint32_t m_Stamp = 0;
};
