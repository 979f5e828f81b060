// Parses outside text as a 128-bit hash and as a GUID: neither may read past the text, and
// whatever parses must survive a round trip through its text form.
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/OrvaneGUID.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so reading one byte too many is caught.
    std::vector<char> text(data, data + size);
    const char* begin = text.empty() ? nullptr : text.data();

    const Hash128 hash = StringToHash128(begin, size);
    const std::string hashText = Hash128ToString(hash);
    if (hashText.size() != kHash128TextLength || StringToHash128(hashText) != hash)
        abort();

    OrvaneGUID guid(1, 2, 3, 4);
    if (StringToGUID(begin, size, guid))
    {
        std::string lower(text.begin(), text.end());
        for (char& c : lower)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        if (GUIDToString(guid) != lower)
            abort();
    }
    else if (guid.IsValid())
    {
        abort(); // a refused text leaves the zero GUID
    }
    return 0;
}
