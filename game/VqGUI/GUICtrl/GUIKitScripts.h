// Registers the GUI kit's script classes: tweens, the recycling scroller, the controls and the
// lookup tables. Bases come before the classes deriving from them.
#pragma once

struct MonoImage;

void RegisterGUIKitClasses(MonoImage* image);
