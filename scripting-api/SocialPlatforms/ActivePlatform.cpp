/*
 * Holds the active platform behind a mutex: the first get creates the default, and so does the
 * first get after a null was set.
 */
#include "scripting-api/SocialPlatforms/ActivePlatform.h"

#include "scripting-api/SocialPlatforms/GameCenterPlatform.h"

#include <mutex>

namespace OrvaneEngine::SocialPlatforms
{
namespace
{
// The game service answers on its own threads, and its answers reach the data objects.
std::mutex s_ActiveMutex;
SocialRef<ISocialPlatform> s_Active;
} // namespace

SocialRef<ISocialPlatform> ActivePlatform::get_Instance()
{
    std::lock_guard<std::mutex> lock(s_ActiveMutex);
    // Made under the lock, so concurrent first callers share one platform.
    if (!s_Active)
        s_Active = SelectSocialPlatform();
    return s_Active;
}

void ActivePlatform::set_Instance(SocialRef<ISocialPlatform> platform)
{
    // Declared before the lock, so the old platform is released after the mutex is unlocked.
    SocialRef<ISocialPlatform> previous;
    std::lock_guard<std::mutex> lock(s_ActiveMutex);
    previous = std::move(s_Active);
    s_Active = std::move(platform);
}

SocialRef<ISocialPlatform> ActivePlatform::SelectSocialPlatform()
{
    return Scripting::New<GameCenter::GameCenterPlatform>();
}

void ActivePlatform::ResetForTests()
{
    set_Instance(nullptr);
}
} // namespace OrvaneEngine::SocialPlatforms
