// The image of the game's own script classes ("Assembly-CSharp.dll") and lookups by type name.
#pragma once

#include <string>

struct MonoImage;
struct MonoClass;
struct MonoObject;

MonoImage* GameScriptImage();
// Registers every script class of the game with the scripting runtime, once, before it starts.
void RegisterGameScriptClasses();
// "Name" or "Namespace.Name" among the game's script classes; null when there is none.
MonoClass* FindGameScriptClass(const std::string& typeName);
// The System.Type object of a class, for the component calls that take one.
MonoObject* TypeObjectOfClass(MonoClass* klass);
