/*
 * Turns a type's mangled name into its source form through the C++ ABI; the buffer is malloc'd,
 * hence std::free, and a failed demangling returns the raw name.
 */
#include "game/Global/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

std::string TypeDisplayName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}
