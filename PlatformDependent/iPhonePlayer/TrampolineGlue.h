#pragma once
// Player-setting queries of the shell, read from the engine on every call.

bool OrvaneDisableDepthAndStencilBuffers();
bool OrvaneUseAnimatedAutorotation();
// An activity-indicator style; negative: none.
int OrvaneGetShowActivityIndicatorOnLoading();
int OrvaneGetAccelerometerFrequency();
int OrvaneGetAppBackgroundBehavior();
// The current quality level's samples, else the default; clamped to 0..4.
int OrvaneGetDesiredMSAASampleCount(int defaultValue);
bool OrvaneGetSRGBRequested();
// 1 to 60: below 1 gives 30, above 60 gives 60.
int OrvaneGetTargetFPS();
