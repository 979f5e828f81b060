/*
 * Stores each secret as one file whose name is built from service and account. The four item
 * functions first go through ItemPath, which checks both names and finds the folder, so a bad name
 * or an unavailable folder gives kKeychainParam before an item file is touched. Add and update
 * then hand the bytes to WriteFileAtomically, and errno is translated into the keychain's status
 * codes.
 */
#include "Platform/Keychain/Keychain.h"
#include "Platform/StateFolder/StateFolder.h"

#include "Platform/Keychain/SecureFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string s_Folder;

// Items hold small secrets; anything larger is not one of ours.
constexpr size_t kMaxItemSize = 64 * 1024;

// Service and account become part of a file name: only plain name characters, so neither can
// reach outside the folder.
bool IsPlainName(const std::string& name)
{
    // Refusing a leading dot rules out "..", "." and hidden files in one test.
    if (name.empty() || name.size() > 128 || name[0] == '.')
        return false;
    for (char c : name)
    {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool ItemPath(const std::string& service, const std::string& account, std::string* path)
{
    if (!IsPlainName(service) || !IsPlainName(account))
        return false;
    std::string folder = KeychainFolder();
    if (folder.empty())
        return false;
    *path = folder + "/" + service + "@" + account + ".keychain";
    return true;
}

bool EnsureFolder(const std::string& folder)
{
    // Creates each missing level with mode 0700.
    for (size_t at = 1; at <= folder.size(); ++at)
    {
        // Acts only at a slash or at the end: "/a/b" makes "/a" and then "/a/b". Starting at 1
        // skips the leading slash, which would give an empty name.
        if (at != folder.size() && folder[at] != '/')
            continue;
        std::string level = folder.substr(0, at);
        // A level that already exists is accepted and keeps its mode.
        if (mkdir(level.c_str(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}
} // namespace

void KeychainSetFolder(const std::string& folder)
{
    s_Folder = folder;
}

std::string KeychainFolder()
{
    if (!s_Folder.empty())
        return s_Folder;
    const std::string state = OrvaneStateFolder();
    // An empty state folder stays empty, so that ItemPath fails instead of using "/Keychain".
    return state.empty() ? state : state + "/Keychain";
}

int KeychainCopyGenericPassword(const std::string& service, const std::string& account, std::string* data)
{
    std::string path;
    if (data == nullptr || !ItemPath(service, account, &path))
        return kKeychainParam;
    // O_NOFOLLOW makes a symbolic link in the item's place fail to open, which is reported as
    // kKeychainIO.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT ? kKeychainItemNotFound : kKeychainIO;
    std::string bytes;
    char chunk[4096];
    int status = kKeychainSuccess;
    for (;;)
    {
        ssize_t n = read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            status = kKeychainIO;
            break;
        }
        if (n == 0)
            break;
        // Checked before appending: 65536 bytes in total are accepted, one more is an error.
        if (bytes.size() + static_cast<size_t>(n) > kMaxItemSize)
        {
            status = kKeychainIO;
            break;
        }
        bytes.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    // The caller's string changes only after a complete read.
    if (status == kKeychainSuccess)
        data->swap(bytes);
    return status;
}

int KeychainAddGenericPassword(const std::string& service, const std::string& account, const void* data, size_t size)
{
    std::string path;
    if ((data == nullptr && size > 0) || size > kMaxItemSize || !ItemPath(service, account, &path))
        return kKeychainParam;
    struct stat existing = {};
    // lstat looks at the name itself, so even a dangling link counts as an existing item.
    if (lstat(path.c_str(), &existing) == 0)
        return kKeychainDuplicateItem;
    if (!EnsureFolder(KeychainFolder()))
        return kKeychainIO;
    return WriteFileAtomically(path.c_str(), data, size) == 0 ? kKeychainSuccess : kKeychainIO;
}

int KeychainUpdateGenericPassword(const std::string& service, const std::string& account, const void* data, size_t size)
{
    std::string path;
    if ((data == nullptr && size > 0) || size > kMaxItemSize || !ItemPath(service, account, &path))
        return kKeychainParam;
    struct stat existing = {};
    // An update needs an existing item and so does not create the folder.
    if (lstat(path.c_str(), &existing) != 0)
        return errno == ENOENT ? kKeychainItemNotFound : kKeychainIO;
    return WriteFileAtomically(path.c_str(), data, size) == 0 ? kKeychainSuccess : kKeychainIO;
}

int KeychainDeleteGenericPassword(const std::string& service, const std::string& account)
{
    std::string path;
    if (!ItemPath(service, account, &path))
        return kKeychainParam;
    if (unlink(path.c_str()) != 0)
        return errno == ENOENT ? kKeychainItemNotFound : kKeychainIO;
    return kKeychainSuccess;
}
