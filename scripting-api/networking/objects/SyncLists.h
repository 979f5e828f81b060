#pragma once
// The typed synchronised lists: text, float, int, unsigned int and bool, each with its item
// encoding and the whole-list form (a 16-bit count, then the items) used inside an object's
// full state. A whole-list read checks the count against the bytes left before it allocates;
// a write of more than 65,535 items marks the writer unsendable instead of cutting the count.
#include "scripting-api/networking/objects/SyncList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OrvaneEngine::Networking
{
extern template class SyncList<std::string>;
extern template class SyncList<float>;
extern template class SyncList<int32_t>;
extern template class SyncList<uint32_t>;
extern template class SyncList<bool>;

#define ORVANE_SYNC_LIST_CLASS(NAME, TYPE)                                                                             \
    class NAME : public SyncList<TYPE>                                                                                 \
    {                                                                                                                  \
    public:                                                                                                            \
        static void WriteInstance(NetworkWriter& writer, const NAME& items);                                           \
        static std::unique_ptr<NAME> ReadInstance(NetworkReader& reader);                                              \
        static void ReadReference(NetworkReader& reader, NAME& syncList);                                              \
                                                                                                                       \
    protected:                                                                                                         \
        TYPE DeserializeItem(NetworkReader& reader) const override;                                                    \
        void SerializeItem(NetworkWriter& writer, const TYPE& item) const override;                                    \
    };

ORVANE_SYNC_LIST_CLASS(SyncListString, std::string)
ORVANE_SYNC_LIST_CLASS(SyncListFloat, float)
ORVANE_SYNC_LIST_CLASS(SyncListInt, int32_t)
ORVANE_SYNC_LIST_CLASS(SyncListUInt, uint32_t)
ORVANE_SYNC_LIST_CLASS(SyncListBool, bool)
#undef ORVANE_SYNC_LIST_CLASS
} // namespace OrvaneEngine::Networking
