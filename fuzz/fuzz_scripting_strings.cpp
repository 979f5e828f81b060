// Outside bytes become managed strings when loaded texts reach scripts: as UTF-8, which the
// runtime checks, and as UTF-16 units. Neither may read past the input; valid text must
// survive the round trip and an invalid one must give an empty string, never null.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Registered = (RegisterManagedCorlib(), true);
    (void)s_Registered;

    // A copy of exactly the input's size, so reading one byte too many is caught.
    std::vector<char> bytes(data, data + size);
    const char* text = bytes.empty() ? nullptr : bytes.data();
    MonoString* checked = mono_string_new_len(mono_domain_get(), text, size);
    ScriptingStringPtr string = scripting_string_new(text, size);
    if (string == nullptr)
        std::abort();
    const std::string back = scripting_cpp_string_for(string);
    if (checked != nullptr ? back != std::string(text != nullptr ? text : "", size) : !back.empty())
        std::abort();
    ICallString call{string};
    if (call.AsUTF8().size() > back.size() || call.Length() < 0)
        std::abort();

    std::vector<uint16_t> units(size / 2 + 1, 0);
    if (size >= 2)
        std::memcpy(units.data(), data, (size / 2) * 2);
    ScriptingStringPtr wide = MonoStringNewUTF16(units.data());
    if (wide == nullptr)
        std::abort();
    // Whatever the UTF-16 side accepted is valid UTF-8 with the same UTF-16 length.
    const std::string wideText = scripting_cpp_string_for(wide);
    MonoString* again = mono_string_new_len(mono_domain_get(), wideText.data(), wideText.size());
    if (again == nullptr || mono_string_length(again) != mono_string_length(wide))
        std::abort();

    mono_gc_collect(0);
    return 0;
}
