#pragma once
// The shell's answers to what the engine asks of it: the display, keyboard, device, web
// connection, camera and web stream hosts the engine declares (Runtime/Graphics/DisplayHost.h,
// Runtime/Input/KeyboardHost.h, Runtime/Misc/DeviceHost.h, Runtime/WebRequest/WebConnectionHost.h,
// Runtime/Video/CameraHost.h, Runtime/Misc/WebStreamHost.h; the last is the web plugin's). The controller registers
// them when the application finished launching, before the engine starts, and removes them after the engine's clean-up.
void RegisterShellHosts();
void UnregisterShellHosts();

class DisplayHost;
// The shell's display host alone (what a test of an engine part that asks which rendering API the
// shell selected registers).
DisplayHost& GetShellDisplayHost();

class KeyboardHost;
// The shell's on-screen keyboard alone (a test of the window's keyboard registers just this one).
KeyboardHost& GetShellKeyboardHost();

class DeviceHost;
// The shell's device host alone (the ad views' tests register just this one).
DeviceHost& GetShellDeviceHost();

class WebConnectionHost;
// The shell's URL connections alone (Runtime/WebRequest/WebConnectionHost.h).
WebConnectionHost& GetShellWebConnectionHost();

class CameraHost;
// The shell's cameras alone (Runtime/Video/CameraHost.h).
CameraHost& GetShellCameraHost();
