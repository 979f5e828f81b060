#pragma once
// The functions behind the scripts' ad classes. Handles own their platform objects: creating
// makes one, destroying releases it. Positions and sizes are fractions of the parent view.
class OrvaneADBanner;
class OrvaneInterstitialAd;

bool OrvaneAD_BannerTypeAvailable(int type);
OrvaneADBanner* OrvaneAD_CreateBanner(int type, int layout);
void OrvaneAD_DestroyBanner(OrvaneADBanner* banner);
void OrvaneAD_ShowBanner(OrvaneADBanner* banner, bool show);
// Only the vertical fraction counts: the banner stays centred horizontally.
void OrvaneAD_MoveBanner(OrvaneADBanner* banner, float x, float y);
void OrvaneAD_LayoutBanner(OrvaneADBanner* banner, int layout);
void OrvaneAD_BannerPosition(OrvaneADBanner* banner, float* x, float* y);
void OrvaneAD_BannerSize(OrvaneADBanner* banner, float* width, float* height);
bool OrvaneAD_BannerAdLoaded(OrvaneADBanner* banner);
bool OrvaneAD_BannerAdVisible(OrvaneADBanner* banner);

bool OrvaneAD_InterstitialAvailable();
OrvaneInterstitialAd* OrvaneAD_CreateInterstitial(bool autoReload);
void OrvaneAD_DestroyInterstitial(OrvaneInterstitialAd* ad);
void OrvaneAD_ShowInterstitial(OrvaneInterstitialAd* ad);
void OrvaneAD_ReloadInterstitial(OrvaneInterstitialAd* ad);
bool OrvaneAD_InterstitialAdLoaded(OrvaneInterstitialAd* ad);
