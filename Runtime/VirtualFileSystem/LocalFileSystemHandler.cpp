/*
 * Keeps the two process-wide path buffers that handlers of local storage share; a path is checked
 * in full before it replaces the old one.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

char LocalFileSystemHandler::s_CurrentDirectory[kPathBufferSize] = {};
char LocalFileSystemHandler::s_ApplicationPath[kPathBufferSize] = {};

namespace
{
bool StorePath(const std::string& path, char (&buffer)[kPathBufferSize], const char* what)
{
    // CopyPathToBuffer empties its target on refusal, so the text goes through a local copy; a
    // path of 1040 characters then leaves the stored one intact.
    char copy[kPathBufferSize];
    if (!CopyPathToBuffer(path.c_str(), path.size(), copy))
    {
        ErrorString(
            Format("%s is too long (%zu characters, at most %zu allowed)", what, path.size(), kMaxPathLength).c_str());
        return false;
    }
    memcpy(buffer, copy, kPathBufferSize);
    return true;
}
} // namespace

std::string LocalFileSystemHandler::CurrentDirectory() const
{
    return s_CurrentDirectory;
}

std::string LocalFileSystemHandler::SetCurrentDirectory(const std::string& path)
{
    // Copied before StorePath overwrites the buffer.
    std::string previous = s_CurrentDirectory;
    StorePath(path, s_CurrentDirectory, "Current directory");
    return previous;
}

bool LocalFileSystemHandler::SetApplicationPath(const std::string& path)
{
    return StorePath(path, s_ApplicationPath, "Application path");
}
