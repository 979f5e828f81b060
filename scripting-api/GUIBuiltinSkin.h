#pragma once
// The game's built-in GUI skin, answered by GUIUtility.GetBuiltinSkin(0) and used whenever
// OnGUI code sets no skin of its own: styles with our borders, paddings and colours over the
// built-in "GameSkin/..." textures. It is stored in the built-in resources as a scriptable
// object (read by the script-field transfer), with the skin made in code as its fallback when
// the stored one is missing or damaged. It is found on first use and kept for the process.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <functional>

class Texture2D;

namespace OrvaneEngine
{
class GUISkin;

// The built-in resource holding the stored skin.
inline constexpr const char* kGameSkinResourceName = "GameSkin/GameSkin.guiskin";
// The built-in script asset of the skin's class.
inline constexpr const char* kGameSkinScriptResourceName = "GUISkin";

GUISkin* GetBuiltinGameSkin();
// A new skin made in code, the values the stored one holds, its textures found as
// GetBuiltinGameSkin finds them.
ScriptRef<GUISkin> BuildGameSkinInCode();
// Where the skin finds its textures by built-in name ("GameSkin/box.png"); the default asks
// the built-in resources. A missing texture leaves its state without a background.
// A built-in texture by name ("GameSkin/box.png"), found as the skin finds its own; null when
// there is none.
::Texture2D* FindBuiltinGUITexture(const char* name);
using GameSkinTextureSource = std::function<::Texture2D*(const char* name)>;
void SetGameSkinTextureSourceForTests(GameSkinTextureSource source);
// The skin is made again on next use.
void ResetBuiltinGameSkinForTests();
// Every GUI script class, and the skin provider of the native GUI.
void RegisterIMGUIScriptClasses();
} // namespace OrvaneEngine
