/*
 * Hashes the input in one call and spells the 20 digest bytes as text.
 */
#include "PlatformDependent/CommonWebPlugin/GenerateHash.h"

#include <openssl/evp.h>

std::string GenerateHash(const void* data, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int written = 0;
    // Failure gives an empty string, never a partial name.
    if (EVP_Digest(data, length, digest, &written, EVP_sha1(), nullptr) != 1 || written != 20)
        return std::string();
    std::string text(40, '0');
    static const char kDigits[] = "0123456789abcdef";
    for (unsigned int i = 0; i < 20; ++i)
    {
        // High half first: byte 0xda becomes "da".
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return text;
}
