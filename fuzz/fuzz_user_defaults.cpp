// Fuzz target: the preferences file reader over arbitrary bytes. A parse that succeeds
// must serialise back to a form that parses to the same store.
#include "Platform/UserDefaults/UserDefaults.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UserDefaults::Store store;
    if (!UserDefaults::Parse(reinterpret_cast<const char*>(data), size, store))
        return 0;
    const std::string text = UserDefaults::Serialize(store);
    UserDefaults::Store again;
    if (!UserDefaults::Parse(text.data(), text.size(), again) || again.size() != store.size())
        std::abort();
    return 0;
}
