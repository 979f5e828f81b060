#include "LogicCpp/Base/FileOperator.h"

#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Platform/Ios/PlatFormDiff.h"
#include "Platform/Keychain/SecureFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace LogicCpp
{

int FileOperator::ReadFileByte(const std::string& path, unsigned char* buffer, int n)
{
    if (buffer == nullptr || n <= 0)
        return 0;
    FILE* file = nullptr;
    if (PlatFormDiff::diff_fopen(&file, path.c_str(), "rb") != 0)
        return 0;
    // Only regular files: a folder opens for reading here but has no bytes to give.
    struct stat info = {};
    long size = 0;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    if (size <= 0 || fseek(file, 0, SEEK_SET) != 0)
    {
        fclose(file);
        return 0;
    }
    memset(buffer, 0, static_cast<size_t>(n));
    size_t want = size < n ? static_cast<size_t>(size) : static_cast<size_t>(n);
    size_t got = fread(buffer, 1, want, file);
    fclose(file);
    return static_cast<int>(got);
}

bool FileOperator::SaveFileByte(const std::string& path, const unsigned char* data, int n)
{
    int failure = n < 0 ? EINVAL : WriteFileAtomically(path.c_str(), data, static_cast<size_t>(n));
    if (failure != 0)
    {
        Singleton<LogModule>::Instance()->Error("SaveFileInfo, Open File Fail, FilePath:%s,Error:%d", path.c_str(),
                                                failure);
        return false;
    }
    return true;
}

} // namespace LogicCpp
