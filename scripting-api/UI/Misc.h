#pragma once
// Misc: destruction of engine objects as suits the run mode. While playing, a game object
// leaves its parent at once and is destroyed at the end of the frame.
namespace OrvaneEngine
{
class ObjectRefBase;
}

namespace OrvaneEngine::UI::Misc
{
// Null and destroyed objects are ignored.
void Destroy(const ObjectRefBase& obj);
// On the device the destruction is deferred as well; only an editor destroys at once.
void DestroyImmediate(const ObjectRefBase& obj);
} // namespace OrvaneEngine::UI::Misc
