// Parses outside text as a 128-bit hash (engine and script forms) and as a GUID: neither may read past the text, and
// whatever parses must survive a round trip through its text form.
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/OrvaneGUID.h"
#include "scripting-api/Hash128.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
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

    // The script form gives the same value, and reads its own text back.
    const OrvaneEngine::Hash128 scriptHash = OrvaneEngine::Hash128::Parse(std::string_view(begin, size));
    if (scriptHash.ToString() != hashText || !(OrvaneEngine::Hash128::Parse(scriptHash.ToString()) == scriptHash))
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
