#pragma once
// A match's access token: 64 bytes issued by the match-making service, carried as Base64 text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking::Types
{
class NetworkAccessToken
{
public:
    static constexpr size_t kTokenSize = 64;
    using Bytes = std::shared_ptr<std::vector<uint8_t>>;

    // 64 zero bytes.
    NetworkAccessToken();
    // Keeps the given array itself (null stays null).
    explicit NetworkAccessToken(Bytes bytes);
    // Decodes Base64 text; malformed text raises the format exception.
    explicit NetworkAccessToken(const std::string& text);

    const Bytes& get_array() const { return m_Array; }
    std::string GetByteString() const;
    // Exactly 64 bytes, at least one of them not zero.
    bool IsValid() const;

private:
    Bytes m_Array;
};

// RFC 4648 Base64, standard alphabet with padding.
std::string Base64Encode(const uint8_t* bytes, size_t count);
// False for text that is not whole, padded Base64 of the standard alphabet.
bool Base64Decode(const std::string& text, std::vector<uint8_t>& out);
} // namespace OrvaneEngine::Networking::Types
