#pragma once
// OrvaneGUID: a 128-bit identifier of four 32-bit words. Its text form is 32 lowercase hex
// digits, word after word, each word written from its lowest nibble to its highest (so a
// first word of 0x12345678 reads "87654321").
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct OrvaneGUID
{
    uint32_t data[4];

    // Stored as "GUID": four unsigned ints "data[0]" to "data[3]".
    static const char* GetTypeString() { return "GUID"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }

    OrvaneGUID() : data{0, 0, 0, 0} {}
    OrvaneGUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

    // A new random (version 4) UUID's 16 bytes, in byte order.
    void Init();
    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }

    bool operator==(const OrvaneGUID& o) const
    {
        return data[0] == o.data[0] && data[1] == o.data[1] && data[2] == o.data[2] && data[3] == o.data[3];
    }
    bool operator!=(const OrvaneGUID& o) const { return !(*this == o); }
    bool operator<(const OrvaneGUID& o) const
    {
        for (int i = 0; i < 4; ++i)
            if (data[i] != o.data[i])
                return data[i] < o.data[i];
        return false;
    }
};
static_assert(sizeof(OrvaneGUID) == 16, "OrvaneGUID is 16 bytes");

enum : size_t
{
    kGUIDStringLength = 32
};

// Writes exactly 32 characters, no terminator.
void GUIDToString(const OrvaneGUID& guid, char* buffer);
std::string GUIDToString(const OrvaneGUID& guid);

// The reverse of GUIDToString. The text must be exactly 32 hex digits (either case);
// anything else is refused: false, and the result is the zero GUID.
bool StringToGUID(const char* text, size_t length, OrvaneGUID& guid);
