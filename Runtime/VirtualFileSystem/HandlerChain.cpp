/*
 * Puts one question to several handlers, newest first, and combines their answers by one of four
 * rules. Actions such as Open, Delete or Copy stop at the first handler that answers true.
 * Questions about a path's state, such as Size or IsDir, go to the newest handler in which the
 * path exists. ToAbsolute, Filename and GetAssetGUID take the first usable value, and Enumerate
 * collects from all handlers. The walk skips null handlers, and an empty chain gives false, zero,
 * null or the unchanged path.
 */
#include "Runtime/VirtualFileSystem/HandlerChain.h"

#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <cstring>

// Every rule walks from the last pushed handler to the first.
#define FOR_EACH_HANDLER_NEWEST_FIRST(name)                                                                            \
    for (size_t index_ = m_Handlers.size(); index_-- > 0;)                                                             \
        if (FileSystemHandler* name = m_Handlers[index_]; name != nullptr)

// Both pointers name the chain, so path and file operations start here until a successful Open
// names another handler in the entry.
void HandlerChain::InitializeFileEntry(FileEntryData& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

// Used where false or 0 is a real answer. Taking the first true would let an older handler's
// folder show through a newer handler's file of the same path.
FileSystemHandler* HandlerChain::FirstExisting(FileEntryData& entry)
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        if (handler->Exists(entry))
            return handler;
    }
    return nullptr;
}

// Trying goes on after a failure, so a file missing in the newest handler is opened from an older
// one. The chain sets no error itself: after a failure, lastError is what the handlers left there.
bool HandlerChain::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior)
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        if (handler->Open(entry, permission, behavior))
            return true;
    }
    return false;
}

// A path that exists nowhere gives 0, the same as an empty file; callers that must tell them apart
// ask Exists.
uint64_t HandlerChain::Size(FileEntryData& entry)
{
    FileSystemHandler* handler = FirstExisting(entry);
    return handler != nullptr ? handler->Size(entry) : 0;
}

bool HandlerChain::CanHandle(const char* path) const
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        if (handler->CanHandle(path))
            return true;
    }
    return false;
}

// A handler that returns the text unchanged counts as having nothing to say, and the next is
// asked. A path that every handler leaves alone, such as one already absolute, comes back as
// given. The path must not be null.
std::string HandlerChain::ToAbsolute(const char* path) const
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        std::string absolute = handler->ToAbsolute(path);
        if (absolute != path)
            return absolute;
    }
    return path;
}

bool HandlerChain::IsAbsoluteFilePath(const char* path) const
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        if (handler->IsAbsoluteFilePath(path))
            return true;
    }
    return false;
}

bool HandlerChain::Parent(FileEntryData& entry, std::string& parentPath)
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        if (handler->Parent(entry, parentPath))
            return true;
    }
    return false;
}

const char* HandlerChain::Filename(FileEntryData& entry)
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        if (const char* name = handler->Filename(entry))
            return name;
    }
    return nullptr;
}

// The newest handler holding the path decides alone: if it has a file there, the answer is false
// even when an older handler has a folder of that name.
bool HandlerChain::IsDir(FileEntryData& entry)
{
    FileSystemHandler* handler = FirstExisting(entry);
    return handler != nullptr && handler->IsDir(entry);
}

bool HandlerChain::IsHidden(FileEntryData& entry)
{
    FileSystemHandler* handler = FirstExisting(entry);
    return handler != nullptr && handler->IsHidden(entry);
}

bool HandlerChain::IsSymLink(FileEntryData& entry)
{
    FileSystemHandler* handler = FirstExisting(entry);
    return handler != nullptr && handler->IsSymLink(entry);
}

DateTime HandlerChain::LastModified(FileEntryData& entry)
{
    FileSystemHandler* handler = FirstExisting(entry);
    return handler != nullptr ? handler->LastModified(entry) : DateTime();
}

// The rules where the first handler that answers true wins.
#define FIRST_TRUE(call)                                                                                               \
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)                                                                             \
    {                                                                                                                  \
        if (handler->call)                                                                                             \
            return true;                                                                                               \
    }                                                                                                                  \
    return false

bool HandlerChain::IsLocked(FileEntryData& entry)
{
    FIRST_TRUE(IsLocked(entry));
}

bool HandlerChain::HasFastHash(FileEntryData& entry, Hash128& hash)
{
    FIRST_TRUE(HasFastHash(entry, hash));
}

bool HandlerChain::SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags)
{
    FIRST_TRUE(SetFlags(entry, mask, flags));
}

// Handlers that cannot create files answer false and are passed over, so the file lands in the
// newest handler that can.
bool HandlerChain::CreateAsFile(FileEntryData& entry)
{
    FIRST_TRUE(CreateAsFile(entry));
}

bool HandlerChain::CreateAsDir(FileEntryData& entry)
{
    FIRST_TRUE(CreateAsDir(entry));
}

// Stops after one success. A path that an older handler also holds is still found there
// afterwards.
bool HandlerChain::Delete(FileEntryData& entry, bool recursive)
{
    FIRST_TRUE(Delete(entry, recursive));
}

bool HandlerChain::Target(FileEntryData& entry, FileSystemEntry& target)
{
    FIRST_TRUE(Target(entry, target));
}

bool HandlerChain::Lock(FileEntryData& entry, FileLockMode mode)
{
    FIRST_TRUE(Lock(entry, mode));
}

bool HandlerChain::Copy(FileEntryData& source, FileEntryData& destination)
{
    FIRST_TRUE(Copy(source, destination));
}

bool HandlerChain::AtomicMove(FileEntryData& source, FileEntryData& destination)
{
    FIRST_TRUE(AtomicMove(source, destination));
}

bool HandlerChain::MakeLocal(FileEntryData& entry, bool flag)
{
    FIRST_TRUE(MakeLocal(entry, flag));
}

bool HandlerChain::Exists(FileEntryData& entry)
{
    FIRST_TRUE(Exists(entry));
}

// An invalid GUID means the handler knows none, so the search goes on.
OrvaneGUID HandlerChain::GetAssetGUID(FileEntryData& entry)
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        const OrvaneGUID guid = handler->GetAssetGUID(entry);
        if (guid.IsValid())
            return guid;
    }
    return OrvaneGUID();
}

// Handlers append to the same list, so a path held by two of them appears twice, the newer record
// first. One success is enough for true, even if another handler failed.
bool HandlerChain::Enumerate(const char* folder, FileEntryInfoList& out, bool recursive, void* context, uint32_t flags)
{
    bool any = false;
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        if (handler->Enumerate(folder, out, recursive, context, flags))
            any = true;
    }
    return any;
}
