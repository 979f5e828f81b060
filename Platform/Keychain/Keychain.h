#pragma once
// Keychain stand-in: generic-password items, each identified by service and account, kept
// as one file of mode 0600 in the state folder (folder mode 0700). The status codes are the
// platform's, so callers test them the same way.
#include <cstddef>
#include <string>

enum KeychainStatus
{
    kKeychainSuccess = 0,
    kKeychainParam = -50,
    kKeychainIO = -36,
    kKeychainDuplicateItem = -25299,
    kKeychainItemNotFound = -25300,
};

// The folder holding the items. Empty selects the default: "Keychain" in the state folder
// (OrvaneStateFolder).
void KeychainSetFolder(const std::string& folder);
std::string KeychainFolder();

// Adds an item; an existing item for the same service and account is kept and the add is
// refused with kKeychainDuplicateItem.
int KeychainAddGenericPassword(const std::string& service, const std::string& account, const void* data, size_t size);
// Reads an item's data.
int KeychainCopyGenericPassword(const std::string& service, const std::string& account, std::string* data);
// Replaces an existing item's data in one step (kKeychainItemNotFound when there is none): the
// item holds the old data or the new, never neither, whatever happens during the write.
int KeychainUpdateGenericPassword(const std::string& service, const std::string& account, const void* data,
                                  size_t size);
int KeychainDeleteGenericPassword(const std::string& service, const std::string& account);
