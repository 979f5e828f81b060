#pragma once
// Conversions between the engine's UTF-8 strings and the platform's string objects. Here a
// platform string is a std::string holding valid UTF-8, and a nil one is a null pointer.
#include <map>
#include <string>

// The object's text; empty for nil.
std::string MakeString(const std::string* object);
// A platform string from UTF-8 bytes: the empty string when the pointer is null or the bytes are
// not valid UTF-8 (never nil).
std::string MakeNSString(const char* text);
std::string MakeNSString(const std::string& text);
// The object's text; empty for nil.
std::string CreateCppStringFromNSString(const std::string* object);
std::string CreateCppStringFromNSString(const void* object);

// Whether the bytes are well-formed UTF-8 as the platform's string objects require.
bool IsValidUTF8ForNSString(const char* text, size_t length);

// Request-header dictionaries (name to value).
using NSStringDictionary = std::map<std::string, std::string>;
NSStringDictionary CreateDictWithCapacity(size_t count);
// Sets key to value. A null or invalid UTF-8 key or value cannot become a platform string, and
// the pair is then left out rather than stored under a wrong name.
void AddKeyValuePair(NSStringDictionary& dict, const char* key, const char* value);
