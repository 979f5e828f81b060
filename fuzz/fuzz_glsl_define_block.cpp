// Program texts come from shader assets: any bytes, any length. Cutting out a stage never
// invents text: every block and the rest are no longer than the source.
#include "Runtime/Shaders/GlslDefineBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"VERTEX", "FRAGMENT", "GEOMETRY", ""})
    {
        std::string rest;
        const std::string block = glsl::ExtractDefineBlock(name, source, &rest);
        if (block.size() > source.size() || rest.size() > source.size())
            __builtin_trap();
        if (block.empty() && rest != source && source.find("#ifdef") == std::string::npos)
            __builtin_trap();
        if (glsl::ExtractDefineBlock(name, source) != block)
            __builtin_trap();
    }
    return 0;
}
