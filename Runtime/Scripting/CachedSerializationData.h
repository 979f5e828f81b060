#pragma once
// The compiled field-serialization queues of one script class, one entry per transfer kind,
// owned by the class's script cache and never changed once published.
#include "Runtime/Scripting/Serialization/SerializationCommand.h"

#include <cstdint>
#include <vector>

struct CachedSerializationData
{
    static constexpr int kMaxEntries = 9;
    struct Entry
    {
        TransferRequestSignature signature;
        std::vector<SerializationCommand> commands;
    };

    // The first entry of that signature; null when there is none. (Inline: every object a
    // transfer serializes looks its queue up here.)
    const std::vector<SerializationCommand>* Get(const TransferRequestSignature& signature) const
    {
        for (int i = 0; i < entryCount && i < kMaxEntries; ++i)
            if (entries[i].signature == signature)
                return &entries[i].commands;
        return nullptr;
    }

    int entryCount = 0;
    Entry entries[kMaxEntries];
};

// Frees the entries and the record; null is ignored.
void DeleteCachedSerializationData(CachedSerializationData* data);

class MonoScriptCache;

// A builder adds entries for transfer kinds of other modules (JSON) to a class's new cache.
using SerializationCacheBuilder = void (*)(ScriptingClassPtr klass, CachedSerializationData& data,
                                           bool& depthLimitReported);
void RegisterSerializationCacheBuilder(SerializationCacheBuilder builder);
void UnregisterSerializationCacheBuilder(SerializationCacheBuilder builder);

// A new record with the queues of the cached kinds and of the registered builders.
CachedSerializationData* BuildSerializationCacheFor(ScriptingClassPtr klass, bool& depthLimitReported);
// The cached queue of the signature: built and published (lock-free) on first use; null for
// a null cache and for a kind that is not cached.
const SerializationCommandQueue*
FindCommandsInCache(const MonoScriptCache* cache, const TransferRequestSignature& signature, bool& depthLimitReported);
