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

// "<system name> <system version>".
std::string GetOperatingSystem();
// The processor architecture's name, or "UNKNOWN".
std::string GetProcessorType();
// Not known on this platform: 0.
int GetProcessorFrequencyMHz();
// The engine's system-language number (42 unknown), computed once.
int GetSystemLanguage();
// Whether the device can vibrate (a phone), computed once.
bool SupportsVibration();

// Forwarded to the shell's device settings (TrampolineGlueSystemInfo.cpp).
int GetProcessorCount();
int GetPhysicalProcessorCount();
std::string GetDeviceModel();
std::string GetDeviceUniqueIdentifier();
std::string GetDeviceName();
std::string GetDeviceSystemName();
std::string GetDeviceSystemVersion();
} // namespace systeminfo
