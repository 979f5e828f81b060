#pragma once
// OrvaneEngine.Apple.TV.Remote: the TV remote's settings. Only the touch flag is the shell's;
// the others read false and ignore writes on this device.
namespace OrvaneEngine::Apple::TV
{
struct Remote
{
    static bool get_touchesEnabled();
    static void set_touchesEnabled(bool value);
    static bool get_allowExitToHome() { return false; }
    static void set_allowExitToHome(bool) {}
    static bool get_allowRemoteRotation() { return false; }
    static void set_allowRemoteRotation(bool) {}
    static bool get_reportAbsoluteDpadValues() { return false; }
    static void set_reportAbsoluteDpadValues(bool) {}

    static void Register();
};
} // namespace OrvaneEngine::Apple::TV
