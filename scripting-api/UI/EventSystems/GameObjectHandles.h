#pragma once
// Event data and the modules hold game objects as script handles, so an object destroyed
// mid-gesture reads as null; the dispatcher works on the native objects behind them.
#include "scripting-api/GameObjectRef.h"

class Transform;
namespace Orvane
{
class GameObject;
}

namespace OrvaneEngine::EventSystems
{
// Null for a null, unbound or destroyed handle.
Orvane::GameObject* NativeGameObject(const GameObjectRef& handle);
// The empty handle for null.
GameObjectRef HandleOf(Orvane::GameObject* go);
GameObjectRef HandleOf(Transform* transform);
// The game object of a script component; the empty handle when it has none.
GameObjectRef GameObjectHandleOf(const MonoObject* component);
} // namespace OrvaneEngine::EventSystems
