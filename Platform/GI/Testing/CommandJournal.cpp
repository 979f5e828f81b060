/*
 * Hooks the enqueue observer for the object's lifetime and turns each command it is shown into a
 * name and subject pair. One mutex guards the stored entries, so commands may arrive on one thread
 * while a test reads on another. The readers return copies or a count, which later commands don't
 * change.
 */
#include "Platform/GI/Testing/CommandJournal.h"

namespace Enlighten
{
CommandJournal::CommandJournal()
{
    SetEnqueueObserver(&Record, this);
}

CommandJournal::~CommandJournal()
{
    SetEnqueueObserver(nullptr, nullptr);
}

void CommandJournal::Record(const Command& command, void* data)
{
    // The this pointer given to SetEnqueueObserver comes back here, as a static function has no
    // object.
    auto* journal = static_cast<CommandJournal*>(data);
    std::lock_guard<std::mutex> lock(journal->m_Mutex);
    journal->m_Entries.push_back(Entry{command.GetName(), command.GetSubject()});
}

std::vector<CommandJournal::Entry> CommandJournal::Entries() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Entries;
}

std::vector<std::string> CommandJournal::Names() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> names;
    for (const Entry& entry : m_Entries)
        if (entry.name != "Tick")
            names.push_back(entry.name);
    return names;
}

size_t CommandJournal::Count(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t n = 0;
    for (const Entry& entry : m_Entries)
        n += entry.name == name ? 1u : 0u;
    return n;
}

void CommandJournal::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.clear();
}
} // namespace Enlighten
