/*
 * Replaces a file through a writer whose state is one descriptor and one temporary name, used in
 * the order Open, Write as often as needed, Commit. A failing system call goes through Fail, which
 * keeps the first reason and cleans up through Abandon, so later calls find no descriptor and
 * return false. The destructor ends in Abandon too, which does nothing after a successful Commit.
 */
#include "Runtime/Utilities/AtomicFileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
// The part before the last slash: "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const uint8_t* bytes, size_t length, int& error)
{
    while (length > 0)
    {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A write that returns 0 sets no errno, so it is reported as EIO; trying again could
            // loop for ever.
            error = n < 0 ? errno : EIO;
            return false;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

AtomicFileWriter::~AtomicFileWriter()
{
    Abandon();
}

bool AtomicFileWriter::Fail(const char* what, int error)
{
    if (m_Error.empty())
        m_Error = std::string(what) + ": " + std::strerror(error);
    Abandon();
    return false;
}

bool AtomicFileWriter::Open(const std::string& path, bool keepExisting, int64_t keepBytes)
{
    Abandon();
    m_Error.clear();
    m_Path = path;
    m_Written = 0;
    std::error_code ignored;
    // The result can be ignored: if the folder is still missing, mkostemp fails and Open reports
    // that.
    std::filesystem::create_directories(FolderOf(path), ignored);
    // In the target's own folder, so that the rename never crosses file systems.
    std::string temporary = path + ".XXXXXX";
    m_Fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (m_Fd < 0)
        return Fail("create", errno);
    // Set only once the file exists, so a failed create leaves Abandon nothing to unlink.
    m_Temporary = temporary;
    // mkostemp gives 0600; a store is an ordinary file of the user's.
    ::fchmod(m_Fd, 0644);
    if (!keepExisting || keepBytes <= 0)
        return true;
    const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return Fail("open", errno);
    std::vector<uint8_t> chunk(64 * 1024);
    int error = 0;
    bool ok = true;
    while (ok && m_Written < keepBytes)
    {
        // With keepBytes 100,000, full reads take 65,536 and then 34,464 bytes, never more than
        // the part to keep.
        const size_t want = static_cast<size_t>(std::min<int64_t>(keepBytes - m_Written, int64_t(chunk.size())));
        const ssize_t got = ::read(source, chunk.data(), want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            error = got < 0 ? errno : EIO; // shorter than the caller believed
            ok = false;
            break;
        }
        ok = WriteAll(m_Fd, chunk.data(), static_cast<size_t>(got), error);
        m_Written += ok ? got : 0;
    }
    ::close(source);
    return ok || Fail("copy", error);
}

bool AtomicFileWriter::Write(const void* bytes, size_t length)
{
    if (m_Fd < 0)
        return false;
    int error = 0;
    if (!WriteAll(m_Fd, static_cast<const uint8_t*>(bytes), length, error))
        return Fail("write", error);
    m_Written += static_cast<int64_t>(length);
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (m_Fd < 0)
        return false;
    // Data before name: a crash after the rename must not leave the target without its bytes.
    if (::fsync(m_Fd) != 0)
        return Fail("sync", errno);
    const int fd = m_Fd;
    // Cleared before the close, so that Abandon does not close the same descriptor number again
    // when close fails.
    m_Fd = -1;
    if (::close(fd) != 0)
        return Fail("close", errno);
    if (::rename(m_Temporary.c_str(), m_Path.c_str()) != 0)
        return Fail("rename", errno);
    // The temporary name no longer exists after the rename; forgetting it keeps the destructor
    // from unlinking that path.
    m_Temporary.clear();
    // The rename reaches the disk with its folder.
    const int folder = ::open(FolderOf(m_Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void AtomicFileWriter::Abandon()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    m_Fd = -1;
    if (!m_Temporary.empty())
        ::unlink(m_Temporary.c_str());
    m_Temporary.clear();
}

bool StoreFileAtomically(const std::string& path, const void* bytes, size_t length, std::string* error)
{
    AtomicFileWriter writer;
    // The chain stops at the first failure, and its reason outlives the cleanup for Error() to
    // return.
    const bool ok = writer.Open(path) && writer.Write(bytes, length) && writer.Commit();
    if (!ok && error != nullptr)
        *error = writer.Error();
    return ok;
}
