#pragma once
// Building and taking apart path names. Engine paths use '/' as their only separator (the
// platform's separator is '/' too). These functions work on text only: they never touch
// the disk and have no failure cases.
#include <cstddef>
#include <string>
#include <vector>

const char kPathNameSeparator = '/';
const char kPlatformPathNameSeparator = '/';

// a and b joined with exactly one '/' at the seam; an empty side gives the other one.
std::string AppendPathName(const std::string& a, const std::string& b);
// path + "." + extension; the path alone when the extension is empty.
std::string AppendPathNameExtension(const std::string& path, const std::string& extension);

// The text after the last '.' of the last component (a leading dot counts), else empty.
std::string GetPathNameExtension(const std::string& path);
// The path up to its last '.' when that dot lies in the last component, else unchanged.
std::string DeletePathNameExtension(const std::string& path);

std::string GetLastPathNameComponent(const std::string& path);
// Points into text: just after its last '/', or at its start.
const char* GetLastPathNameComponent(const char* text, size_t length);
// The text after the first '/'; empty when there is none.
std::string DeleteFirstPathNameComponent(const std::string& path);
// The parent: trailing separators ignored, "/" for a component under the root, empty for
// a single component.
std::string DeleteLastPathNameComponent(const std::string& path);
std::string DeleteLastPathNameComponentWithAnySlash(const std::string& path);

// The non-empty pieces between separators, in order.
std::vector<std::string> FindSeparatedPathComponents(const char* text, size_t length, char separator);

// Drops one leading '/' when the path is longer than one character and does not start "//".
std::string StandardizePathName(const std::string& path);

void ConvertSeparatorsToOrvane(char* text);
void ConvertSeparatorsToOrvane(std::string& text);
void ConvertSeparatorsToPlatform(std::string& path);

// onlyAtStart: past prefix when path begins with it; otherwise past the first occurrence
// of prefix anywhere. The start of path when there is no match. Slashes after the skipped
// prefix are skipped too.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool onlyAtStart);

// True when path begins with prefix (ASCII case ignored) at a component boundary.
bool StartsWithPath(const std::string& path, const std::string& prefix);
