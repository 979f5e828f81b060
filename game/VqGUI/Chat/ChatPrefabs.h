// Where the chat's item and button prefabs come from: the game's bundles, unless a test gives
// its own. A prefab that is missing or not a game object gives an empty handle.
#pragma once
#include "scripting-api/GameObjectRef.h"

#include <functional>
#include <string>

namespace VqGUI::Chat
{
// The chat's prefabs lie in one folder of the gui bundle, by name.
constexpr const char* kChatPrefabFolder = "group/gui/chat/";
constexpr const char* kChatPrefabSuffix = ".prefab";

// A new copy of the named prefab, not yet parented.
OrvaneEngine::GameObjectRef InstantiateChatPrefab(const std::string& name);

using ChatPrefabSource = std::function<OrvaneEngine::GameObjectRef(const std::string& name)>;
void SetChatPrefabSourceForTests(ChatPrefabSource source);
} // namespace VqGUI::Chat
