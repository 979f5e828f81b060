#include "game/Base/PassportOlvic/PDesc.h"

#include "Runtime/Utilities/Word.h"
#include "game/Base/PassportOlvic/ConvertHelper.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace Base::PassportOlvic
{
namespace
{
struct LegacyContext
{
    OSSL_LIB_CTX* context = nullptr;
    OSSL_PROVIDER* provider = nullptr;
    EVP_CIPHER* cipher = nullptr;

    ~LegacyContext()
    {
        EVP_CIPHER_free(cipher);
        if (provider != nullptr)
            OSSL_PROVIDER_unload(provider);
        OSSL_LIB_CTX_free(context);
    }
};

std::mutex s_Lock;
// Never freed at exit: OpenSSL's own clean-up may already have run by then.
LegacyContext* s_Legacy = nullptr;
std::string s_ProviderName = "legacy";

// The cipher of our own library context, made once; a failed attempt is tried again next time.
EVP_CIPHER* DesCipher()
{
    std::lock_guard<std::mutex> guard(s_Lock);
    if (s_Legacy)
        return s_Legacy->cipher;
    auto legacy = std::make_unique<LegacyContext>();
    legacy->context = OSSL_LIB_CTX_new();
    if (legacy->context != nullptr)
        legacy->provider = OSSL_PROVIDER_load(legacy->context, s_ProviderName.c_str());
    if (legacy->provider != nullptr)
        legacy->cipher = EVP_CIPHER_fetch(legacy->context, "DES-CBC", nullptr);
    if (legacy->cipher == nullptr)
        throw std::runtime_error("DES is not available: the OpenSSL provider \"" + s_ProviderName +
                                 "\" cannot be loaded");
    s_Legacy = legacy.release();
    return s_Legacy->cipher;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}
} // namespace

std::vector<uint8_t> PDesc::DesCbc(bool encrypt, const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv,
                                   const std::vector<uint8_t>& data, bool padding)
{
    if (key.size() != 8 || iv.size() != 8)
        throw std::runtime_error("a DES key and its vector are 8 bytes");
    EVP_CIPHER* cipher = DesCipher();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context || EVP_CipherInit_ex2(context.get(), cipher, key.data(), iv.data(), encrypt ? 1 : 0, nullptr) != 1)
        throw std::runtime_error("DES cannot start");
    EVP_CIPHER_CTX_set_padding(context.get(), padding ? 1 : 0);
    std::vector<uint8_t> out(data.size() + 16);
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(context.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1)
        throw std::runtime_error(encrypt ? "DES encryption failed" : "DES decryption failed: bad padding or key");
    out.resize(static_cast<size_t>(written + last));
    return out;
}

std::string PDesc::Encrypt(const std::string& text, const std::string& key)
{
    if (text.empty())
        return std::string();
    const std::vector<uint8_t> keyBytes = Bytes(key);
    return ConvertHelper::GetStringFromBytes(DesCbc(true, keyBytes, keyBytes, Bytes(text), true));
}

std::string PDesc::Decrypt(const std::string& hexText, const std::string& key)
{
    if (hexText.empty())
        return std::string();
    std::vector<uint8_t> cipher;
    cipher.reserve(hexText.size() / 2);
    for (size_t i = 0; i + 1 < hexText.size(); i += 2)
    {
        int high = HexDigitValue(hexText[i]);
        int low = HexDigitValue(hexText[i + 1]);
        if (high < 0 || low < 0)
            throw std::runtime_error("cipher text is not hexadecimal");
        cipher.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    const std::vector<uint8_t> keyBytes = Bytes(key);
    const std::vector<uint8_t> plain = DesCbc(false, keyBytes, keyBytes, cipher, true);
    return std::string(plain.begin(), plain.end());
}

std::vector<uint8_t> PDesc::Md5(const std::string& bytes)
{
    std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
    digest.resize(length);
    return digest;
}

std::string PDesc::Std_Encrypt_MD5(const std::string& text, const std::string& encodingName)
{
    if (encodingName != kSiteTextEncoding && encodingName != "UTF-8")
        throw std::runtime_error("unknown text encoding " + encodingName);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t byte : Md5(text))
    {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

const std::string& PDesc::Key()
{
    static const std::string key = kDefaultDesKey;
    return key;
}

void PDesc::SetProviderNameForTests(const std::string& name)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    delete s_Legacy;
    s_Legacy = nullptr;
    s_ProviderName = name.empty() ? "legacy" : name;
}
} // namespace Base::PassportOlvic
