/*
 * Holds one key for the whole process and applies it to buffers in place; a second pass with the
 * same key restores the data.
 */
#include "game/Network/XorCrypto.h"

#include <mutex>

namespace SPacket
{
namespace
{
std::mutex s_KeyLock;
std::string& Key()
{
    static std::string key = XorCrypto::kDefaultKey;
    return key;
}
} // namespace

void XorCrypto::SetKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(s_KeyLock);
    Key() = key;
}

std::string XorCrypto::GetKey()
{
    std::lock_guard<std::mutex> lock(s_KeyLock);
    return Key();
}

void XorCrypto::Transform(uint8_t* data, int length)
{
    // Works on a copy, so a SetKey during the loop cannot mix two keys in one buffer.
    const std::string key = GetKey();
    if (key.empty() || data == nullptr)
        return;
    for (int i = 0; i < length; ++i)
        data[i] ^= static_cast<uint8_t>(key[static_cast<size_t>(i) % key.size()]);
}
} // namespace SPacket
