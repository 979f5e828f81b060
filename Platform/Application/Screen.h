#pragma once
// The host's screens: the main one (its size in points and its scale, from the run command's
// "--screen WxH@S") and secondary ones that tests connect and disconnect. Connecting or
// disconnecting posts the screen notification on the default centre with the screen as
// sender. Main thread only.
#include "Platform/Application/Geometry.h"

#include <memory>
#include <string>
#include <vector>

extern const char* const kScreenDidConnectNotification;
extern const char* const kScreenDidDisconnectNotification;

class Screen
{
public:
    Screen(CGSize pointSize, float scale) : m_Size(pointSize), m_Scale(scale), m_NativeScale(scale) {}

    CGRect Bounds() const { return {{0, 0}, m_Size}; }
    float Scale() const { return m_Scale; }
    // Whether the screen answers a native scale, and that scale (may be NaN).
    bool HasNativeScale() const { return m_HasNativeScale; }
    float NativeScale() const { return m_NativeScale; }
    void SetNativeScale(bool answers, float nativeScale)
    {
        m_HasNativeScale = answers;
        m_NativeScale = nativeScale;
    }
    // The current display mode's size in pixels (the preferred mode: points x scale).
    CGSize ModeSize() const { return {m_Size.width * m_Scale, m_Size.height * m_Scale}; }

    static Screen& Main();
    // The main screen first, then the connected secondary screens in connection order.
    static std::vector<Screen*> Screens();
    // Replaces the main screen's size and scale (before the application starts).
    static void ConfigureMain(CGSize pointSize, float scale);
    // Parses "WxH@S" (points, scale; "@S" optional, 1 by default) into the main screen.
    static bool ConfigureMainFromText(const std::string& text);
    // Tests: a secondary screen connects (notification posted) or disconnects.
    static Screen* Connect(CGSize pointSize, float scale);
    static void Disconnect(Screen* screen);
    // Tests only: the default main screen (375 x 667 points at scale 2), no secondary ones.
    static void ResetForTests();

private:
    CGSize m_Size;
    float m_Scale;
    bool m_HasNativeScale = true;
    float m_NativeScale;
};
