#pragma once
// The device identifier that stays the same from run to run: kept in the keychain (a
// generic-password item whose account and service are both the key "deviceUID"), taken the
// first time from the vendor identifier.
#include <string>

namespace LogicCpp
{

class DeviceUID
{
public:
    // The identifier under the key "deviceUID"; empty when none can be had.
    static std::string uid();

    explicit DeviceUID(std::string key) : m_UidKey(std::move(key)) {}
    std::string instanceUid();
    // Writes the identifier to the keychain unless an item for the key exists.
    void save();
    const std::string& uidKey() const { return m_UidKey; }

    static int setValue(const std::string& value, const std::string& key, const std::string& service);
    // The item's data as UTF-8 text; empty when there is no item or its data is not UTF-8.
    static std::string valueForKeychainKey(const std::string& key, const std::string& service);
    // This device's vendor identifier in its 36-character text form; empty when unavailable.
    static std::string appleIDFV();

    // Tests replace the vendor identifier; nullptr restores the host's.
    using VendorIdSource = std::string (*)();
    static void SetVendorIdSourceForTests(VendorIdSource source);

private:
    std::string m_UidKey;
    std::string m_Uid;
};

} // namespace LogicCpp
