#pragma once
// Test helper: while alive, records the name and subject of every command enqueued to any
// update manager, in enqueue order.
#include "Platform/GI/UpdateManager.h"

#include <mutex>
#include <string>
#include <vector>

namespace Enlighten
{
class CommandJournal
{
public:
    struct Entry
    {
        std::string name;
        GeoGuid subject;
    };
    CommandJournal();
    ~CommandJournal();
    CommandJournal(const CommandJournal&) = delete;
    CommandJournal& operator=(const CommandJournal&) = delete;

    std::vector<Entry> Entries() const;
    // The names only, "Tick" left out.
    std::vector<std::string> Names() const;
    size_t Count(const std::string& name) const;
    void Clear();

private:
    static void Record(const Command& command, void* data);
    mutable std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
};
} // namespace Enlighten
