#pragma once
// AudioListener (script side): the one listener volume of the whole mix; 1 before audio has
// started, and a setting made then is kept for when it starts.
#include "scripting-api/ComponentRef.h"

namespace OrvaneEngine
{
class AudioListener : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    static float get_volume();
    static void set_volume(float value);
    // Pauses every source that does not ignore the listener's pause; false while audio is off.
    static bool get_pause();
    static void set_pause(bool value);
    // How the listener's velocity is updated (0 automatic, 1 fixed steps, 2 every frame).
    int get_velocityUpdateMode() const;
    void set_velocityUpdateMode(int value) const;
    static void Register();
};
} // namespace OrvaneEngine
