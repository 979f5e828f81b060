// DES-CBC texts as the account site exchanges them, and MD5 digests as hexadecimal text.
// DES lives only in OpenSSL's legacy provider, which is loaded into a library context of our
// own so the process default keeps refusing it. Failures (the provider missing, a key that is
// not 8 bytes, cipher text that does not decrypt) throw std::runtime_error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Base::PassportOlvic
{
class PDesc
{
public:
    // Upper-case hexadecimal of DES-CBC/PKCS#7 over the UTF-8 bytes, key = IV = the key text.
    static std::string Encrypt(const std::string& text, const std::string& key);
    // Hexadecimal (either case) back to text; an odd last digit is ignored.
    static std::string Decrypt(const std::string& hexText, const std::string& key);
    // 32 lower-case hexadecimal digits of the text's bytes; only UTF-8 is known.
    static std::string Std_Encrypt_MD5(const std::string& text, const std::string& encodingName);
    static const std::string& Key();

    // The raw cipher, for the known-answer checks: key and iv 8 bytes each; without padding
    // the data must be whole blocks.
    static std::vector<uint8_t> DesCbc(bool encrypt, const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv,
                                       const std::vector<uint8_t>& data, bool padding);
    static std::vector<uint8_t> Md5(const std::string& bytes);

    // Stands in a provider name that does not exist, to see the failure path; empty restores.
    static void SetProviderNameForTests(const std::string& name);
};
} // namespace Base::PassportOlvic
