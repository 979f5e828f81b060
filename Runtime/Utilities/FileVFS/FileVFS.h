#pragma once
// The plain file functions: existence checks, whole-file reads and writes, folder creation
// and listing, each routed through the virtual file system to the handler that serves the
// path (local disk, data archive, memory file system, loaded bundles). Failures are
// false, 0 or empty; nothing throws.
#include <cstdint>
#include <set>
#include <string>

bool IsDirectoryCreated(const std::string& path);
bool IsFileCreated(const std::string& path);
bool IsAbsoluteFilePath(const std::string& path);
std::string PathToAbsolutePath(const std::string& path);
// Inserts the path of every record of the folder (not recursive) into paths; true.
bool GetFolderContentsAtPath(const std::string& path, uint32_t flags, std::set<std::string>& paths);
// A failed open leaves text alone; a failed read clears it.
bool ReadStringFromFile(std::string* text, const std::string& path);
bool WriteBytesToFile(const void* data, uint64_t size, const std::string& path);
bool DeleteFileOrDirectory(const std::string& path);
// One directory level. An existing entry: whether it is a directory. A failure is printed.
bool CreateDirectory(const std::string& path);
uint64_t GetFileLength(const std::string& path);
bool SetFileFlags(const std::string& path, uint32_t mask, uint32_t flags);
bool IsPathCreated(const std::string& path);
bool IsFileOrDirectoryInUse(const std::string& path);
bool ReadFromFile(const std::string& path, void* buffer, uint64_t position, uint64_t size);
