#pragma once
// The platform the social facade and the data objects talk to: the game-service platform
// unless a script installed another. Replacing it carries nothing over from the old one.
#include "scripting-api/SocialPlatforms/ISocialPlatform.h"

namespace OrvaneEngine::SocialPlatforms
{
class ActivePlatform
{
public:
    // The held platform; a new game-service platform when none is held.
    static SocialRef<ISocialPlatform> get_Instance();
    // Null is accepted: the next get makes a game-service platform again.
    static void set_Instance(SocialRef<ISocialPlatform> platform);
    static SocialRef<ISocialPlatform> SelectSocialPlatform();

    static void ResetForTests();
};
} // namespace OrvaneEngine::SocialPlatforms
