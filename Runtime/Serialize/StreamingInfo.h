#pragma once
// A reference to bulk data kept outside the object, in a resource file beside the
// serialized file: offset and size in that file and its path.
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/OrvaneStr.h"

#include <cstdint>

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    OrvaneStr path;

    DECLARE_SERIALIZE_NO_PPTR(StreamingInfo)
};

template<class TransferFunction>
void StreamingInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(offset);
    TRANSFER(size);
    TRANSFER(path);
    transfer.Align();
}
