// Registers the small screen behaviours (prefab loader, screen manager, loading panel,
// render-queue override, timers, chat font metrics) and the tuning asset.
#pragma once

struct MonoImage;

void RegisterGUIHelperClasses(MonoImage* image);
