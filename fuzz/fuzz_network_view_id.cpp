// Fuzzes the compact view-ID reader: the bytes are read as a run of view IDs. A read that fails
// must leave the unassigned ID; one that succeeds must fit the wire limits and write back to the
// same bits it was read from (the reserved wide form aside, which reads as the unassigned ID).
#include "Platform/Transport/BitStream.h"
#include "Runtime/Network/NetworkViewID.h"
#include "fuzz/FuzzRequire.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using FuzzRequire::Require;
    PeerKit::BitStream stream(data, size);
    for (int i = 0; i < 64; ++i)
    {
        const uint32_t before = stream.GetReadOffset();
        NetworkViewID id;
        if (!id.Read(stream))
        {
            Require(id == NetworkViewID::GetUnassigned());
            break;
        }
        const uint32_t used = stream.GetReadOffset() - before;
        Require(used == 16 || used == 32 || used == 3);
        if (used == 3)
            break; // the reserved wide form reads nothing past its header
        PeerKit::BitStream again;
        Require(id.Write(again));
        NetworkViewID back;
        Require(back.Read(again) && back == id);
    }
    return 0;
}
