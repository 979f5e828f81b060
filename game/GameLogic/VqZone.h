// A window of the game's screens that has nothing of its own: the base window's showing, return
// button and back key are all it does.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"

class VqZone : public GUIBaseWindow
{
public:
    static MonoClass* Register(MonoImage* image);
};
