// The one road by which a dialog comes out of its prefab, for the main scene's dialogs and the
// common dialogs alike: load the prefab from the resources, instantiate it under its root,
// scale one, anchored at (0, 0), hidden, its size delta zero so that its anchors stretch it.
#pragma once

#include "scripting-api/GameObjectRef.h"
#include "scripting-api/TransformRef.h"

#include <functional>
#include <string>

namespace AppLogic
{
// A missing prefab or a failed instantiation is one warning naming the path and an empty
// handle; owner names the caller in the warning.
OrvaneEngine::GameObjectRef InstantiateDialogPrefab(const std::string& path, const OrvaneEngine::TransformRef& parent,
                                                    const char* owner);

// Where prefabs come from: the resource manager, unless a test gives its own (null restores
// the resource manager).
using DialogPrefabSource = std::function<OrvaneEngine::GameObjectRef(const std::string& path)>;
void SetDialogPrefabSourceForTests(DialogPrefabSource source);
} // namespace AppLogic
