#pragma once
// The realtime GI runtime's registration: its manager is made at module set-up and destroyed at
// cleanup, and fills the player loop's realtime-GI step.
void RegisterModule_GI();
