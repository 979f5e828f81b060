#pragma once
// Device questions of the library: the folder of security files, the device serial, the
// device name, the camera permission and the system settings. What the operating system
// answers comes through PlatformHooks, which the application (or a test) installs.
#include <string>

namespace LogicCpp
{

struct PlatformHooks
{
    // The operating system's version as a number.
    float (*systemVersion)() = nullptr;
    // Video capture authorisation: 0 not determined, 1 restricted, 2 denied, 3 authorised.
    int (*cameraAuthorizationStatus)() = nullptr;
    // Asks for camera access without waiting; the completion may run on any thread.
    void (*requestCameraAccess)(void (*completion)(bool granted)) = nullptr;
    bool (*canOpenURL)(const char* url) = nullptr;
    void (*openURL)(const char* url) = nullptr;
    // Delivers a message by name to a scene object on the main thread.
    void (*sendMessage)(const char* object, const char* method, const char* argument) = nullptr;
    void (*systemLog)(const char* line) = nullptr;
};

class PlatFormFunc
{
public:
    const char* GetSecurityPath() const;
    // The device identifier converted to GB18030 bytes; empty when there is none.
    std::string GetDeviceSn() const;
    const char* GetDeviceName() const { return "iPhone"; }
    bool OpenSystemSetDlg() const;
    int GetCameraStatus() const;

    // nullptr members fall back to this host's answers: camera access needs no permission
    // here (authorised), and no settings screen can be opened by URL.
    static void SetHooks(const PlatformHooks& hooks);
    static const PlatformHooks& Hooks();
    static void SystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

} // namespace LogicCpp
