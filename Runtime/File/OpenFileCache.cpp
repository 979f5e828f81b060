/*
 * Keeps a fixed set of File objects and lends them out by path. Each lookup raises m_Stamp and
 * writes it to the slot it uses, so the lowest stamp marks the slot to reuse, and 0 marks a free
 * one. A returned pointer serves its path only until a later call closes or reuses that slot.
 */
#include "Runtime/File/OpenFileCache.h"

#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

OpenFileCache::OpenFileCache()
{
    for (Slot& slot : m_Slots)
        slot.file = std::make_unique<File>();
}

OpenFileCache::~OpenFileCache()
{
    ForceCloseAll();
}

void OpenFileCache::CloseSlot(Slot& slot)
{
    slot.file->Close();
    slot.path.clear();
    slot.stamp = 0;
}

File* OpenFileCache::OpenCached(const std::string& path)
{
    ++m_Stamp;
    for (Slot& slot : m_Slots)
    {
        if (!slot.path.empty() && slot.path == path)
        {
            slot.stamp = m_Stamp;
            return slot.file.get();
        }
    }

    Slot* oldest = &m_Slots[0];
    for (Slot& slot : m_Slots)
    {
        // Strictly less, so equal stamps go to the lowest slot: an empty cache fills from slot 0
        // upwards.
        if (slot.stamp < oldest->stamp)
            oldest = &slot;
    }
    if (oldest->file->IsValid())
        oldest->file->Close();
    if (oldest->file->Open(path, kFilePermissionRead, File::kNormalBehavior))
    {
        oldest->stamp = m_Stamp;
        oldest->path = path;
        return oldest->file.get();
    }
    ErrorString(Format("Could not open file %s for read", path.c_str()).c_str());
    // The slot's former file is closed already, so its path must not match again.
    oldest->stamp = 0;
    oldest->path.clear();
    return nullptr;
}

void OpenFileCache::ForceClose(const std::string& path)
{
    for (Slot& slot : m_Slots)
    {
        if (!slot.path.empty() && slot.path == path)
            CloseSlot(slot);
    }
}

void OpenFileCache::ForceCloseAll()
{
    for (Slot& slot : m_Slots)
    {
        if (slot.file->IsValid())
            CloseSlot(slot);
    }
}
