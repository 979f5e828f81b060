#pragma once
// The "LoginInfo.cfg" format: 256 bytes. Offset 0: the DES-variant ciphertext of
// session + "|" + phone number, zero-padded to whole 8-byte blocks; then zeros up to 252;
// byte 252 the key piece's length; byte 254 the plain-text length L (read back as a signed
// byte, so only 1 to 127 loads); bytes 253 and 255 zero.
#include <cstddef>
#include <string>

namespace LogicCpp
{

constexpr size_t kLoginInfoFileSize = 256;
// Plain texts above this would run their last cipher block into the length bytes.
constexpr size_t kLoginInfoMaxPlain = 248;

enum class LoginInfoResult
{
    Loaded,      // session and phone number taken from the file
    Cleared,     // the phone part is not a run of at least 11 digits: both become empty
    NoLogin,     // no file, an empty one, or a length byte outside 1..127
    NoSeparator, // decrypted text without "|": the values in memory stay
};

// Decodes a file read into a 256-byte area (shorter files zero-padded) with the key text.
LoginInfoResult DecodeLoginInfo(const unsigned char* file, size_t size, const std::string& key, std::string* session,
                                std::string* phone);

// Encodes the plain text into out (256 bytes). False, with out untouched, when the text is
// empty or longer than kLoginInfoMaxPlain.
bool EncodeLoginInfo(const std::string& plain, const std::string& key, size_t keyPieceLength, unsigned char* out);

// Overwrites a secret's bytes before emptying it.
void WipeString(std::string& secret);

} // namespace LogicCpp
