#include "LogicCpp/Plugin/NetCryptor/md5.h"

#include <cstdlib>
#include <cstring>
#include <openssl/evp.h>

namespace LogicCpp
{

namespace
{
// Fetched once: a digest named by EVP_md5() is looked up again, under the library's locks, at
// every initialisation, and every signed frame initialises one.
const EVP_MD* Md5Algorithm()
{
    static const EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return algorithm;
}
} // namespace

MD5::MD5() : m_Context(EVP_MD_CTX_new())
{
    if (m_Context == nullptr)
        abort();
    reset();
}

MD5::~MD5()
{
    EVP_MD_CTX_free(m_Context);
}

void MD5::reset()
{
    // MD5 is always available in the default provider; a failure here means a broken library.
    const EVP_MD* algorithm = Md5Algorithm();
    if (algorithm == nullptr || EVP_DigestInit_ex(m_Context, algorithm, nullptr) != 1)
        abort();
    m_Finalized = false;
}

void MD5::update(const unsigned char* data, unsigned int length)
{
    if (m_Finalized || length == 0 || data == nullptr)
        return;
    EVP_DigestUpdate(m_Context, data, length);
}

void MD5::finalize()
{
    if (m_Finalized)
        return;
    unsigned int size = 0;
    EVP_DigestFinal_ex(m_Context, m_Digest, &size);
    m_Finalized = true;
}

const unsigned char* MD5::GetMd5(const unsigned char* data, unsigned int length)
{
    reset();
    update(data, length);
    finalize();
    return m_Digest;
}

} // namespace LogicCpp
