/*
 * Makes panels from prefabs and loads the frame's pictures, the latter through a replaceable
 * source kept in a function-local static. An installed source wins outright: if it returns null,
 * that null is the result and the resources are not tried.
 */
#include "game/AppLogic/MainScene/AppMain/FramePanels.h"

#include "game/AppLogic/DialogPrefab.h"
#include "game/Global/ResManager.h"
#include "scripting-api/Sprite.h"

namespace AppLogic::Frame
{
namespace
{
SpriteSource& SpriteSourceSlot()
{
    static SpriteSource source;
    return source;
}
} // namespace

OrvaneEngine::GameObjectRef CreatePanel(const std::string& path, const OrvaneEngine::TransformRef& parent,
                                        const char* owner)
{
    if (!parent)
        return OrvaneEngine::GameObjectRef();
    // The dialogs' road, but a panel shows at once with the dialog that carries it.
    const OrvaneEngine::GameObjectRef panel = InstantiateDialogPrefab(path, parent, owner);
    if (panel)
        panel.SetActive(true);
    return panel;
}

OrvaneEngine::Sprite* LoadSprite(const std::string& path)
{
    if (SpriteSourceSlot())
        return SpriteSourceSlot()(path);
    // Tested first so that a picture asked for before the resource manager exists gives null
    // instead of reaching LoadAssetMulti.
    if (ResManager::InstanceIfExists() == nullptr)
        return nullptr;
    return ResManager::LoadAssetMulti<OrvaneEngine::Sprite>(path).GetWrapper();
}

void SetSpriteSourceForTests(SpriteSource source)
{
    SpriteSourceSlot() = std::move(source);
}
} // namespace AppLogic::Frame
