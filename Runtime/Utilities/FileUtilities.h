#pragma once
// Creating, deleting and moving files and directories through the virtual file system
// (which must be started). Every function reports success as
// true (or a non-empty path); only CreateUniqueTempDirectory logs.
#include <string>

// When an entry exists: whether it is a directory. Otherwise creates it (with its missing
// parents when recursive).
bool CreateAsDirectoryIfNotExists(const std::string& path, bool recursive);
// Creates the directory and its missing parents; fails when a file stands in the way.
bool CreateDirectoryRecursive(const std::string& path);
// When an entry exists: true unless it is a directory. Otherwise creates an empty file.
bool CreateAsFileIfNotExists(const std::string& path);
// False when nothing exists at path; a non-empty directory needs recursive.
bool DeleteFileOrDirectoryIfExists(const std::string& path, bool recursive);
// Fails when the destination's parent is not a directory, or when the destination is an
// existing directory (unless the move only changes the letter case of the name).
bool MoveFileOrDirectory(const std::string& source, const std::string& destination);

// The application folder as the virtual file system reports it; empty while it is not started.
std::string GetApplicationFolder();

// base followed directly by the text of a new random GUID (32 hexadecimal characters), created as a directory;
// up to attempts tries; the empty string when all fail.
std::string CreateUniqueTempDirectory(const std::string& base, int attempts);
