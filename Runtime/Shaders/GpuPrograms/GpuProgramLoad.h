#pragma once
// Compiled program blobs as shader assets store them: little-endian 32-bit words, read front
// to back, every field checked against the end before it is read.
//   magic 0x0C02C8A6, program type, three unread words, keyword count and keyword strings,
//   code length and code (padded to 4), channel source bits, binding count and (channel,
//   component) pairs, constant-buffer count and records, resource-binding count and records.
// A string is its length word, its bytes, and padding to a multiple of 4 (which must be there).
#include <cstdint>
#include <memory>
#include <string>

namespace Prismel
{
struct ParserSubProgram;

enum : uint32_t
{
    kGpuProgramBlobMagic = 0x0C02C8A6u,
};

// The largest constant buffer a device binds (a uniform block of 64 KiB; the devices that
// take less refuse the program when it links).
constexpr int kMaxConstantBufferSize = 65536;
inline bool IsBindableConstantBufferSize(int size)
{
    return size >= 0 && size <= kMaxConstantBufferSize;
}

// The program type of a blob of at least 8 bytes that starts with the magic, else 0.
int GetGpuProgramTypeFromData(const uint8_t* data, const uint8_t* end);
// Null for a blob that is truncated, foreign, or has a string without its padding, a binding
// outside the known channels and components, or a constant buffer no device binds.
std::unique_ptr<ParserSubProgram> LoadGpuProgramFromData(const uint8_t* data, const uint8_t* end);
// False when the length word or the padded text passes the end (the cursor may have moved
// past the length word then).
bool ReadString(const uint8_t*& cursor, const uint8_t* end, std::string& out);
} // namespace Prismel
