#pragma once
// OrvaneEngine.iOS.ADBannerView: the system's ad banner over the shell's banner object, which
// it owns until its finaliser. Its events are static: every banner's handlers hear every
// banner's clicks and loads, delivered once per frame by the engine's platform-event step.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/ScriptEventList.h"
#include "scripting-api/Vector2.h"

namespace OrvaneEngine::iOS
{
class ADBannerView : public MonoObject
{
public:
    using BannerEvent = ScriptEventList<void()>;

    ADBannerView(int type, int layout);
    ~ADBannerView() override;

    // Types 0 and 1 exist on this device's shell.
    static bool IsAvailable(int type);
    bool get_loaded() const;
    bool get_visible() const;
    void set_visible(bool value);
    int get_layout() const { return m_Layout; }
    void set_layout(int value);
    // Screen pixels; the shell works in fractions of the parent view and keeps the banner
    // centred horizontally.
    Vector2 get_position() const;
    void set_position(const Vector2& value);
    Vector2 get_size() const;
    static Vector2 OSToScreenCoords(const Vector2& v);

    static BannerEvent& onBannerWasClicked();
    static BannerEvent& onBannerWasLoaded();
    static BannerEvent& onBannerFailedToLoad();
    static void FireBannerWasClicked();
    static void FireBannerWasLoaded();
    static void FireBannerFailedToLoad();

    static void ResetForTests();
    static void Register();

private:
    int m_Layout;
    void* m_Banner;
};
} // namespace OrvaneEngine::iOS
