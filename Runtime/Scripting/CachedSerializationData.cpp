#include "Runtime/Scripting/CachedSerializationData.h"

const std::vector<SerializationCommand>* CachedSerializationData::Get(const TransferRequestSignature& signature) const
{
    for (int i = 0; i < entryCount && i < kMaxEntries; ++i)
        if (entries[i].signature == signature)
            return &entries[i].commands;
    return nullptr;
}

void DeleteCachedSerializationData(CachedSerializationData* data)
{
    delete data;
}
