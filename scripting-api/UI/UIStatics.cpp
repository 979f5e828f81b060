/*
 * Returns the UI's process-wide state to its start by calling each owner's reset in a fixed order,
 * and finishes with the list pools. Pools add their own reset functions through
 * RegisterListPoolReset, so this code need not know their types.
 */
#include "scripting-api/UI/UIStatics.h"

#include "scripting-api/UI/EventSystems/BaseRaycaster.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"

#include "scripting-api/Canvas.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/CanvasUpdateRegistry.h"
#include "scripting-api/UI/ClipperRegistry.h"
#include "scripting-api/UI/FontUpdateTracker.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/GraphicRegistry.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/ListPool.h"
#include "scripting-api/UI/Selectable.h"
#include "scripting-api/UI/StencilMaterial.h"

#include <vector>

namespace OrvaneEngine::UI
{
namespace
{
std::vector<void (*)()>& ListPoolResets()
{
    // Built on first use, so a pool may register from another source file's static initialiser.
    static std::vector<void (*)()> s_Resets;
    return s_Resets;
}
} // namespace

void RegisterListPoolReset(void (*reset)())
{
    ListPoolResets().push_back(reset);
}

void ResetUIStatics()
{
    // Registries first: they hold rebuilders from the pool and subscribe to the canvas event.
    CanvasUpdateRegistry::ResetForTests();
    EventSystems::EventSystem::ResetForTests();
    EventSystems::RaycasterManager::ResetForTests();
    ClipperRegistry::ResetForTests();
    Canvas::ResetForTests();
    Texture2D::ResetForTests();
    RectTransformRef::ResetForTests();
    LayoutRebuilder::ResetForTests();
    GraphicRegistry::ResetForTests();
    Selectable::ResetForTests();
    FontUpdateTracker::ResetForTests();
    StencilMaterial::ClearAll();
    // The shared vertex helper holds pooled lists: it goes before the pools.
    Graphic::ResetForTests();
    // Swapping empties the shared list before any reset runs. A reset that registers again appends
    // to the new list without disturbing this loop, and a pool that does not register again is
    // skipped next time.
    std::vector<void (*)()> resets;
    resets.swap(ListPoolResets());
    for (void (*reset)() : resets)
        reset();
}
} // namespace OrvaneEngine::UI
