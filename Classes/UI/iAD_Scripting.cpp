/*
 * Plain functions through which scripts create, place, query and destroy ads by raw pointer. Each
 * call on an existing ad accepts a null handle, so a failed creation needs no special handling by
 * the caller. Geometry is converted between the parent's points and fractions of its size.
 */
#include "Classes/UI/iAD_Scripting.h"

#include "Classes/Orvane/DeviceSettings.h"
#include "Classes/OrvaneAppController.h"
#include "Classes/UI/OrvaneView.h"
#include "Classes/UI/iAD.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

bool OrvaneAD_BannerTypeAvailable(int type)
{
    return type == 0 || type == 1;
}

OrvaneADBanner* OrvaneAD_CreateBanner(int type, int layout)
{
    return new OrvaneADBanner(OrvaneGetGLView(), layout, type);
}

void OrvaneAD_DestroyBanner(OrvaneADBanner* banner)
{
    delete banner;
}

void OrvaneAD_ShowBanner(OrvaneADBanner* banner, bool show)
{
    if (banner)
        banner->ShowBanner(show);
}

// The fraction places the top edge, while the banner stores a centre, hence the added half height:
// y = 0.5 with a parent 667 high and a banner 50 high gives 25 + 333.5 = 358.5.
void OrvaneAD_MoveBanner(OrvaneADBanner* banner, float, float y)
{
    if (!banner)
        return;
    const CGSize parent = banner->Parent() ? banner->Parent()->Bounds() : CGSize();
    const float bannerHeight = banner->View()->bounds.height;
    // The stored centre counts only under the manual layout, so the layout is switched as well.
    banner->LayoutBanner(kOrvaneADLayoutManual);
    banner->PositionForUserLayout({parent.width / 2, bannerHeight / 2 + y * parent.height});
}

void OrvaneAD_LayoutBanner(OrvaneADBanner* banner, int layout)
{
    if (banner)
        banner->LayoutBanner(layout);
}

// Reports the top-left corner, undoing the move's conversion: (358.5 - 25) / 667 = 0.5. Without a
// banner or parent the outputs are left untouched, so callers should initialise them; either
// pointer may be null.
void OrvaneAD_BannerPosition(OrvaneADBanner* banner, float* x, float* y)
{
    if (!banner || !banner->Parent())
        return;
    const CGSize parent = banner->Parent()->Bounds();
    const AdBannerView& view = *banner->View();
    if (x)
        *x = (view.center.x - view.bounds.width / 2) / parent.width;
    if (y)
        *y = (view.center.y - view.bounds.height / 2) / parent.height;
}

void OrvaneAD_BannerSize(OrvaneADBanner* banner, float* width, float* height)
{
    if (!banner || !banner->Parent())
        return;
    const CGSize parent = banner->Parent()->Bounds();
    if (width)
        *width = banner->View()->bounds.width / parent.width;
    if (height)
        *height = banner->View()->bounds.height / parent.height;
}

bool OrvaneAD_BannerAdLoaded(OrvaneADBanner* banner)
{
    return banner && banner->View()->IsBannerLoaded();
}

bool OrvaneAD_BannerAdVisible(OrvaneADBanner* banner)
{
    // This is the show flag, not the load state: it can be true before an ad has arrived, and a
    // failed load clears it.
    return banner && banner->AdVisible();
}

bool OrvaneAD_InterstitialAvailable()
{
    // Compares the first four characters only, so any model name beginning with "iPad" counts;
    // other devices depend on the iOS 7 flag.
    const bool tablet = std::strncmp(OrvaneDeviceModel(), "iPad", 4) == 0;
    return tablet || _ios70orNewer;
}

OrvaneInterstitialAd* OrvaneAD_CreateInterstitial(bool autoReload)
{
    if (!OrvaneAD_InterstitialAvailable())
    {
        printf_console("ADInterstitialAd is not available.\n");
        return nullptr;
    }
    OrvaneAppController* app = GetAppController();
    return new OrvaneInterstitialAd(app ? app->RootController() : nullptr, autoReload);
}

void OrvaneAD_DestroyInterstitial(OrvaneInterstitialAd* ad)
{
    delete ad;
}

void OrvaneAD_ShowInterstitial(OrvaneInterstitialAd* ad)
{
    if (ad)
        ad->Show();
}

void OrvaneAD_ReloadInterstitial(OrvaneInterstitialAd* ad)
{
    if (ad)
        ad->ReloadAD();
}

bool OrvaneAD_InterstitialAdLoaded(OrvaneInterstitialAd* ad)
{
    // The ad object can be absent after an unload without auto-reload, so it is tested before its
    // state is asked.
    return ad && ad->Interstitial() && ad->Interstitial()->IsLoaded();
}
