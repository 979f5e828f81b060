#pragma once
// Platform events meant for scripts, carried as one-byte flags from the shell's callbacks to
// the next player-loop frame. A flag set twice before a frame is delivered once. Flags may be
// raised on any thread (camera authorisation answers arrive on their own); delivery is on the
// main thread.

namespace iphone
{
void ShouldFireDisplaysUpdated();
void ShouldFireAdBannerWasClicked();
void ShouldFireAdBannerWasLoaded();
void ShouldFireAdBannerFailedToLoad();
void ShouldFireAdInterstitialWasLoaded();
void ShouldFireAdInterstitialWasViewed();
void ShouldFireAVCaptureAuth();
void ShouldFireWillPause();
void ShouldFireWillResume();
void ShouldFireShowKeyboard();

// Once per frame inside the player loop: displays, the five advertising events, camera
// authorisation, will-pause, will-resume; each flag is cleared after its delivery.
void DeliverPlatformEvents();
// The keyboard request, from the frame's start in the shell.
void DeliverOrvaneUIEvents();

// Tests only: every flag cleared.
void ResetPlatformEventsForTests();
} // namespace iphone
