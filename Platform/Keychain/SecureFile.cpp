/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target. The
 * first failing step's errno is kept in failure, which makes the later steps skip, while closing
 * and removing the temporary file still happen.
 */
#include "Platform/Keychain/SecureFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int WriteFileAtomically(const char* path, const void* data, size_t size)
{
    if (path == nullptr || path[0] == '\0' || (data == nullptr && size > 0))
        return EINVAL;
    // Same folder, because rename cannot cross file systems. mkstemp fills in the X's in place.
    std::string temporary = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return errno;
    int failure = 0;
    if (fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        failure = errno;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    size_t written = 0;
    while (failure == 0 && written < size)
    {
        // write may take only part of the bytes; the loop continues from there.
        ssize_t n = write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failure = n < 0 ? errno : EIO;
        else
            written += static_cast<size_t>(n);
    }
    // Flushed before the rename, so the new name does not appear ahead of its contents on disk.
    if (failure == 0 && fsync(fd) != 0)
        failure = errno;
    if (close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && rename(temporary.c_str(), path) != 0)
        failure = errno;
    if (failure != 0)
        unlink(temporary.c_str());
    return failure;
}
