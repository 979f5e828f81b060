/*
 * Passes the active flag on only when the reference holds an object.
 */
#include "game/AppLogic/WindowParts.h"

namespace AppLogic
{
void SetPartActive(const OrvaneEngine::GameObjectRef& part, bool active)
{
    if (part)
        part.SetActive(active);
}
} // namespace AppLogic
