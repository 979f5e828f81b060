// Hexadecimal texts and bytes, and the fixed texts the account site and its client share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Base::PassportOlvic
{
// The one text encoding of cipher texts, digests and signatures.
constexpr const char* kSiteTextEncoding = "utf-8";
// PDesc's default key; nothing of the login uses it.
constexpr const char* kDefaultDesKey = "Vq#Pd3sK";

class ConvertHelper
{
public:
    // Two digits a byte (a last odd digit alone); a character that is no digit counts as 0.
    static std::vector<uint8_t> GetHexBytesFromString(const std::string& hex);
    // Two upper-case digits a byte.
    static std::string GetStringFromBytes(const std::vector<uint8_t>& bytes);
};
} // namespace Base::PassportOlvic
