/*
 * Drives a system ad banner through the device host, which hands out an opaque handle when the
 * object is built and takes it back in the destructor. Instance calls skip the host while that
 * handle is null. Positions and sizes come from the host as fractions and are scaled to pixels by
 * the current screen size. Clicks, loads and failures bypass the instances: the Fire methods,
 * bound as private statics of the managed class, invoke handler lists shared by the whole class.
 */
#include "scripting-api/ADBannerView.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/DeviceHost.h"
#include "scripting-api/EngineClassRegistration.h"

namespace OrvaneEngine::iOS
{
namespace
{
// One set serves all banners, so a handler cannot tell from the call which banner raised the
// event.
struct BannerEvents
{
    ADBannerView::BannerEvent clicked;
    ADBannerView::BannerEvent loaded;
    ADBannerView::BannerEvent failed;
};

// The static local is built on first use, so code that runs during static initialisation can
// already add handlers.
BannerEvents& BannerEventsState()
{
    static BannerEvents events;
    return events;
}
// The screen in pixels (zero before the screen manager exists).
Vector2 ScreenPixels()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return Vector2(0.0f, 0.0f);
    return Vector2(static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
}
} // namespace

ADBannerView::ADBannerView(int type, int layout)
    : m_Layout(layout), m_Banner(GetDeviceHost().CreateBanner(type, layout))
{
}

ADBannerView::~ADBannerView()
{
    // The host may have given no banner, in which case there is nothing to hand back.
    if (m_Banner != nullptr)
        GetDeviceHost().DestroyBanner(m_Banner);
}

bool ADBannerView::IsAvailable(int type)
{
    return GetDeviceHost().IsBannerTypeAvailable(type);
}

bool ADBannerView::get_loaded() const
{
    // The null test comes first, so the host is not asked about a missing banner and the answer is
    // false.
    return m_Banner != nullptr && GetDeviceHost().IsBannerLoaded(m_Banner);
}

bool ADBannerView::get_visible() const
{
    return m_Banner != nullptr && GetDeviceHost().IsBannerVisible(m_Banner);
}

void ADBannerView::set_visible(bool value)
{
    if (m_Banner != nullptr)
        GetDeviceHost().ShowBanner(m_Banner, value);
}

void ADBannerView::set_layout(int value)
{
    // Stored before the null test, so get_layout reports the last value set even without a banner.
    m_Layout = value;
    if (m_Banner != nullptr)
        GetDeviceHost().LayoutBanner(m_Banner, value);
}

Vector2 ADBannerView::get_position() const
{
    Vector2 fraction;
    if (m_Banner != nullptr)
        GetDeviceHost().GetBannerPosition(m_Banner, fraction.x, fraction.y);
    // On a 1000 by 800 screen a fraction of (0.5, 0.25) becomes (500, 200).
    return OSToScreenCoords(fraction);
}

void ADBannerView::set_position(const Vector2& value)
{
    if (m_Banner != nullptr)
    {
        const Vector2 screen = ScreenPixels();
        GetDeviceHost().MoveBanner(m_Banner, value.x / screen.x, value.y / screen.y);
    }
}

Vector2 ADBannerView::get_size() const
{
    Vector2 fraction;
    if (m_Banner != nullptr)
        GetDeviceHost().GetBannerSize(m_Banner, fraction.x, fraction.y);
    return OSToScreenCoords(fraction);
}

Vector2 ADBannerView::OSToScreenCoords(const Vector2& v)
{
    // The size is read anew on each call, so a resized screen counts at once. Before the screen
    // manager exists the product is zero.
    const Vector2 screen = ScreenPixels();
    return Vector2(v.x * screen.x, v.y * screen.y);
}

ADBannerView::BannerEvent& ADBannerView::onBannerWasClicked()
{
    return BannerEventsState().clicked;
}

ADBannerView::BannerEvent& ADBannerView::onBannerWasLoaded()
{
    return BannerEventsState().loaded;
}

ADBannerView::BannerEvent& ADBannerView::onBannerFailedToLoad()
{
    return BannerEventsState().failed;
}

void ADBannerView::FireBannerWasClicked()
{
    BannerEventsState().clicked.Invoke();
}

void ADBannerView::FireBannerWasLoaded()
{
    BannerEventsState().loaded.Invoke();
}

void ADBannerView::FireBannerFailedToLoad()
{
    BannerEventsState().failed.Invoke();
}

void ADBannerView::ResetForTests()
{
    // Overwrites the lists in place and so drops their handlers, while references returned earlier
    // still point at the live lists.
    BannerEventsState() = BannerEvents();
}

void ADBannerView::Register()
{
    constexpr uint32_t kPrivateStatic = METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC;
    // Binds just the three Fire methods by name. A renamed string here would no longer match the
    // name managed code uses.
    EngineClassBuilder("OrvaneEngine.iOS", "ADBannerView")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .AlsoCppType<ADBannerView>()
        .Method<&FireBannerWasClicked>("FireBannerWasClicked", kPrivateStatic)
        .Method<&FireBannerWasLoaded>("FireBannerWasLoaded", kPrivateStatic)
        .Method<&FireBannerFailedToLoad>("FireBannerFailedToLoad", kPrivateStatic);
}
} // namespace OrvaneEngine::iOS
