#pragma once
// The shell's answers about the device, the system and the installed application. Each text is
// zero-terminated UTF-8, computed on first use and then returned from a cache for the life of
// the process (null when the host has no answer). The facts come from the device profile over
// the host (Platform/Application/DeviceProfile.h); the vendor identifier is a UUID kept in the
// state folder, so it stays the same across runs.
#include <string>

// The advertising identifier: empty, and tracking off, since this host has no advertising service.
const char* OrvaneAdvertisingIdentifier();
int OrvaneAdvertisingTrackingEnabled();
const char* OrvaneVendorIdentifier();
const char* OrvaneDeviceUniqueIdentifier();
const char* OrvaneDeviceName();
const char* OrvaneSystemName();
const char* OrvaneSystemVersion();
const char* OrvaneDeviceModel();
int OrvaneDeviceCPUCount();
// The preferred language tag ("en", "zh-Hans"), null when none is set.
const char* OrvaneSystemLanguage();
int OrvaneDeviceGeneration();
float OrvaneDeviceDPI();
int OrvaneDeviceIsStylusTouchSupported();

namespace DeviceSettings
{
// Name of the vendor identifier's file in the state folder.
constexpr const char* kVendorIdentifierFile = "vendor-identifier";

// Generation of a model string ("iPhone7,2" gives 21); 0 for none or an unknown family.
int GenerationFromModel(const char* model);
// Screen density of a generation; 0 for a generation without one.
float DPIFromGeneration(int generation);
// A fresh random UUID in upper-case text (8-4-4-4-12 hex digits).
std::string NewUUIDString();
// The UUID stored in the file, created (with its folder) when missing or not a UUID. Empty when
// it can neither be read nor written.
std::string LoadOrCreateVendorIdentifier(const std::string& path);

// Drops every cached answer (tests; references returned earlier dangle).
void ResetForTests();
} // namespace DeviceSettings
