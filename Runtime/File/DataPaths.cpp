/*
 * Builds the application's folder paths from the mounted file system and the platform's base
 * paths. The data and streaming-assets paths are only joined, with no check that they exist. The
 * persistent-data and cache paths go through GetApplicationSpecificFolder, which creates a missing
 * folder, so asking for them can change the disk.
 */
#include "Runtime/File/DataPaths.h"

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

std::string GetAppDataPath()
{
    const std::string folder = FileSystemIsMounted() ? GetFileSystem().GetApplicationFolder() : std::string();
    return AppendPathName(folder, "Data");
}

std::string GetStreamingAssetsPath()
{
    return AppendPathName(GetAppDataPath(), "Raw");
}

bool GetApplicationSpecificDataPathAppendix(const std::string& base, std::string& path)
{
    path = base;
    return IsDirectoryCreated(path);
}

std::string GetApplicationSpecificFolder(const std::string& base)
{
    if (base.empty())
        return std::string();
    std::string folder;
    if (GetApplicationSpecificDataPathAppendix(base, folder))
        return folder;
    // The check above filled in folder even though it returned false, so this is the path to
    // create.
    return CreateDirectoryRecursive(folder) ? folder : std::string();
}

std::string GetPersistentDataPathApplicationSpecific()
{
    return GetApplicationSpecificFolder(systeminfo::GetPersistentDataPath());
}

std::string GetTemporaryCachePathApplicationSpecific()
{
    return GetApplicationSpecificFolder(systeminfo::GetTemporaryCachePath());
}

std::string GetDefaultApplicationIdentifierForCache()
{
    return "Shared";
}
