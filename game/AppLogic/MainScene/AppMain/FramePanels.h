// What the frame's panels share: a panel comes out of its prefab stretched over the dialog that
// carries it, and the frame's pictures come from the resources by name. Both roads can be
// replaced by tests.
#pragma once

#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/TransformRef.h"

#include <functional>
#include <string>

namespace OrvaneEngine
{
class Sprite;
}

namespace AppLogic::Frame
{
// The prefabs of the panels ("group/gui/frame/<Name>.prefab").
constexpr const char* kPrefabFolder = "group/gui/frame/";
constexpr const char* kPrefabSuffix = ".prefab";
inline std::string PrefabPath(const char* name)
{
    return std::string(kPrefabFolder) + name + kPrefabSuffix;
}

// A copy of the prefab under parent: scale 1, anchored at (0, 0), active, size delta (0, 0) so
// that its anchors stretch it over the parent. An empty handle (with a warning naming owner)
// when the prefab is missing, does not copy, or parent is empty.
OrvaneEngine::GameObjectRef CreatePanel(const std::string& path, const OrvaneEngine::TransformRef& parent,
                                        const char* owner);

// A picture of the frame by its resource path; null when it is missing (or no resources are up).
OrvaneEngine::Sprite* LoadSprite(const std::string& path);
using SpriteSource = std::function<OrvaneEngine::Sprite*(const std::string& path)>;
// Null restores the resource manager.
void SetSpriteSourceForTests(SpriteSource source);
} // namespace AppLogic::Frame
