// A repeating-key XOR transform. The key is a setting; its default is a fixed ASCII text.
#pragma once

#include <cstdint>
#include <string>

namespace SPacket
{
class XorCrypto
{
public:
    static constexpr const char* kDefaultKey = "OrvaneXorKey2026";

    // An empty key leaves data unchanged.
    static void SetKey(const std::string& key);
    static std::string GetKey();
    static void XorEncrypt(uint8_t* data, int length) { Transform(data, length); }
    static void XorDecrypt(uint8_t* data, int length) { Transform(data, length); }

private:
    static void Transform(uint8_t* data, int length);
};
} // namespace SPacket
