/*
 * Picks the state folder from the first of three environment variables that holds an absolute
 * path; an unset, empty or relative value falls through to the next one.
 */
#include "Platform/StateFolder/StateFolder.h"

#include <cstdlib>

namespace
{
bool IsAbsolute(const char* value)
{
    return value != nullptr && value[0] == '/';
}
} // namespace

std::string OrvaneStateFolder()
{
    if (const char* state = std::getenv("ORVANE_STATE_DIR"); IsAbsolute(state))
        return state;
    if (const char* data = std::getenv("XDG_DATA_HOME"); IsAbsolute(data))
        return std::string(data) + "/orvane";
    if (const char* home = std::getenv("HOME"); IsAbsolute(home))
        return std::string(home) + "/.local/share/orvane";
    return std::string();
}
