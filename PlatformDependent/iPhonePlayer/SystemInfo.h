#pragma once
// The application folders and device facts the engine asks the platform for.
#include <string>

namespace systeminfo
{
// The application's documents folder; empty when the platform has none.
std::string GetPersistentDataPath();
// The application's caches folder; empty when the platform has none.
std::string GetTemporaryCachePath();
// Physical memory in MiB; 0 when unknown.
int GetPhysicalMemoryMB();
} // namespace systeminfo
