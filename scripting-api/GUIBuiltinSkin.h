#pragma once
// The game's built-in GUI skin, answered by GUIUtility.GetBuiltinSkin(0) and used whenever
// OnGUI code sets no skin of its own: styles with our borders, paddings and colours over the
// built-in "GameSkin/..." textures. It is made on first use and kept for the process.
#include <functional>

class Texture2D;

namespace OrvaneEngine
{
class GUISkin;

GUISkin* GetBuiltinGameSkin();
// Where the skin finds its textures by built-in name ("GameSkin/box.png"); the default asks
// the built-in resources. A missing texture leaves its state without a background.
using GameSkinTextureSource = std::function<::Texture2D*(const char* name)>;
void SetGameSkinTextureSourceForTests(GameSkinTextureSource source);
// The skin is made again on next use.
void ResetBuiltinGameSkinForTests();
// Every GUI script class, and the skin provider of the native GUI.
void RegisterIMGUIScriptClasses();
} // namespace OrvaneEngine
