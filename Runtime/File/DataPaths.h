#pragma once
// The application's data, streaming-assets, persistent-data and temporary-cache folders.
#include <string>

std::string GetAppDataPath();
std::string GetStreamingAssetsPath();
// The application-specific folder under the platform's documents folder, created (with its
// parents) when missing; empty when there is none or it cannot be created.
std::string GetPersistentDataPathApplicationSpecific();
// The same under the platform's caches folder.
std::string GetTemporaryCachePathApplicationSpecific();
// path = the application-specific folder under base (the base itself); true when it exists
// as a directory.
bool GetApplicationSpecificDataPathAppendix(const std::string& base, std::string& path);
std::string GetDefaultApplicationIdentifierForCache();
// The application-specific folder of a base path: empty for an empty base; created with
// its missing parents when it does not exist; empty when that fails.
std::string GetApplicationSpecificFolder(const std::string& base);
