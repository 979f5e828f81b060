#pragma once
// The compiled field-serialization queues of one script class, one entry per transfer kind,
// owned by the class's script cache. The queue builder fills the entries; until it exists
// the record stays empty and only its ownership is in place.
#include <cstdint>
#include <vector>

// Which queue is wanted: the transfer kind and whether only references are visited.
struct TransferRequestSignature
{
    uint8_t kind = 0;
    uint8_t referencesOnly = 0;

    friend bool operator==(const TransferRequestSignature& a, const TransferRequestSignature& b)
    {
        return a.kind == b.kind && a.referencesOnly == b.referencesOnly;
    }
};

// One step of a queue; its members come with the queue builder.
struct SerializationCommand
{
};

struct CachedSerializationData
{
    static constexpr int kMaxEntries = 9;
    struct Entry
    {
        TransferRequestSignature signature;
        std::vector<SerializationCommand> commands;
    };

    // The first entry of that signature; null when there is none.
    const std::vector<SerializationCommand>* Get(const TransferRequestSignature& signature) const;

    int entryCount = 0;
    Entry entries[kMaxEntries];
};

// Frees the entries and the record; null is ignored.
void DeleteCachedSerializationData(CachedSerializationData* data);
