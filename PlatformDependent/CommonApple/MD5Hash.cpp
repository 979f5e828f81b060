/*
 * Hashes through OpenSSL's one-shot digest call; a library failure comes back as false.
 */
#include "PlatformDependent/CommonApple/MD5Hash.h"

#include <openssl/evp.h>

bool ComputeMD5Hash(const void* data, size_t length, uint8_t* out)
{
    unsigned int written = 0;
    return EVP_Digest(data, length, out, &written, EVP_md5(), nullptr) == 1 && written == 16;
}
