#pragma once
// A test fixture's file (a system font, a stored asset) as bytes, read in one call: read a
// character at a time through a stream iterator, as unoptimised test builds compile it, a font of
// most of a megabyte took longer than many of the tests that read it.
#include <fstream>
#include <string>
#include <vector>

namespace TestFiles
{
// The file's bytes; empty when it cannot be opened or read whole.
inline std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff size = in.tellg();
    std::vector<char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (!in.seekg(0) || (!bytes.empty() && !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))))
        return {};
    return bytes;
}
} // namespace TestFiles
