#include "LogicCpp/AppLogic/AppManager/LoginInfoFile.h"

#include "LogicCpp/Plugin/NetCryptor/Des.h"

#include <cstring>

namespace LogicCpp
{

namespace
{
bool IsPhoneNumber(const std::string& text)
{
    if (text.size() < 11)
        return false;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int KeyLength(const std::string& key)
{
    // The cipher looks at no more than 24 key bytes.
    return key.size() > 24 ? 24 : static_cast<int>(key.size());
}

void WipeBytes(void* bytes, size_t size)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i)
        p[i] = 0;
}
} // namespace

void WipeString(std::string& secret)
{
    WipeBytes(secret.data(), secret.size());
    secret.clear();
}

LoginInfoResult DecodeLoginInfo(const unsigned char* file, size_t size, const std::string& key, std::string* session,
                                std::string* phone)
{
    if (file == nullptr || size == 0 || session == nullptr || phone == nullptr)
        return LoginInfoResult::NoLogin;
    unsigned char buffer[kLoginInfoFileSize] = {};
    memcpy(buffer, file, size < sizeof(buffer) ? size : sizeof(buffer));
    int length = static_cast<signed char>(buffer[254]);
    if (length <= 0)
        return LoginInfoResult::NoLogin;

    unsigned char area[kLoginInfoFileSize] = {};
    long blocks = (length + 7) / 8;
    Using_DES(reinterpret_cast<char*>(area), reinterpret_cast<const char*>(buffer), blocks * 8, KeyLength(key),
              key.data(), true);
    memset(area + length, 0, sizeof(area) - static_cast<size_t>(length));
    std::string text(reinterpret_cast<const char*>(area));
    WipeBytes(area, sizeof(area));

    size_t bar = text.find('|');
    if (bar == std::string::npos)
    {
        WipeString(text);
        return LoginInfoResult::NoSeparator;
    }
    std::string newSession = text.substr(0, bar);
    std::string newPhone = text.substr(bar + 1);
    WipeString(text);
    if (!IsPhoneNumber(newPhone))
    {
        WipeString(newSession);
        session->clear();
        phone->clear();
        return LoginInfoResult::Cleared;
    }
    session->swap(newSession);
    phone->swap(newPhone);
    return LoginInfoResult::Loaded;
}

bool EncodeLoginInfo(const std::string& plain, const std::string& key, size_t keyPieceLength, unsigned char* out)
{
    if (out == nullptr || plain.empty() || plain.size() > kLoginInfoMaxPlain)
        return false;
    memset(out, 0, kLoginInfoFileSize);
    Using_DES(reinterpret_cast<char*>(out), plain.data(), static_cast<long>(plain.size()), KeyLength(key), key.data(),
              false);
    out[252] = static_cast<unsigned char>(keyPieceLength);
    out[254] = static_cast<unsigned char>(plain.size() & 0xFF);
    return true;
}

} // namespace LogicCpp
