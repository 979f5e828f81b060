#include "LogicCpp/Platform/Ios/DeviceUID.h"

#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Platform/Ios/PlatFormDiff.h"
#include "Platform/Keychain/Keychain.h"

#include <sys/random.h>

namespace LogicCpp
{

namespace
{
DeviceUID::VendorIdSource s_VendorIdSource = nullptr;

bool IsValidUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size())
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0)
            extra = 1, code = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, code = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, code = c & 0x07;
        else
            return false;
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        static const uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// This host has no vendor identifier: a random version-4 identifier stands in for it. The
// keychain keeps the first one, so the serial stays the same from run to run.
std::string HostVendorId()
{
    unsigned char bytes[16];
    size_t filled = 0;
    while (filled < sizeof(bytes))
    {
        ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got <= 0)
            return std::string();
        filled += static_cast<size_t>(got);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    PlatFormDiff::diff_sprintf(text, sizeof(text),
                               "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                               bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
                               bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}
} // namespace

void DeviceUID::SetVendorIdSourceForTests(VendorIdSource source)
{
    s_VendorIdSource = source;
}

std::string DeviceUID::uid()
{
    DeviceUID device("deviceUID");
    return device.instanceUid();
}

std::string DeviceUID::instanceUid()
{
    if (!m_Uid.empty())
    {
        save();
        return m_Uid;
    }
    std::string stored = valueForKeychainKey(m_UidKey, m_UidKey);
    if (!stored.empty())
    {
        m_Uid = stored;
        Singleton<LogModule>::Instance()->LogDebug("Get Device sn from Keychain");
        save();
        return m_Uid;
    }
    std::string vendor = appleIDFV();
    if (vendor.empty())
        return std::string();
    m_Uid = vendor;
    Singleton<LogModule>::Instance()->LogDebug("Get Device sn from IDFV");
    save();
    return m_Uid;
}

void DeviceUID::save()
{
    std::string existing;
    if (KeychainCopyGenericPassword(m_UidKey, m_UidKey, &existing) == kKeychainSuccess)
        return;
    Singleton<LogModule>::Instance()->LogDebug("Save IDFV to key chain");
    setValue(m_Uid, m_UidKey, m_UidKey);
}

int DeviceUID::setValue(const std::string& value, const std::string& key, const std::string& service)
{
    return KeychainAddGenericPassword(service, key, value.data(), value.size());
}

std::string DeviceUID::valueForKeychainKey(const std::string& key, const std::string& service)
{
    std::string data;
    if (KeychainCopyGenericPassword(service, key, &data) != kKeychainSuccess || data.empty() || !IsValidUtf8(data))
        return std::string();
    return data;
}

std::string DeviceUID::appleIDFV()
{
    return s_VendorIdSource != nullptr ? s_VendorIdSource() : HostVendorId();
}

} // namespace LogicCpp
