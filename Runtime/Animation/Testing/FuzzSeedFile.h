#pragma once
// A fuzz target's seed as the seed-writing tests store it: one selector byte, then the data, in
// the target's folder of the corpus. False when the file cannot be written.
#include <cstdint>
#include <cstdio>
#include <string>

namespace AnimationTesting
{
inline bool WriteFuzzSeed(const std::string& corpus, const std::string& target, const std::string& name,
                          uint8_t selector, const uint8_t* data, size_t size)
{
    const std::string path = corpus + "/" + target + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(&selector, 1, 1, file) == 1 && std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}
} // namespace AnimationTesting
