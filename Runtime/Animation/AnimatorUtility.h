#pragma once
// Optimising a character's transform hierarchy: the bone objects nothing else needs are
// destroyed, so the animator keeps the skeleton in its own memory and skinned meshes read their
// matrices from it; the bones the caller names stay, flattened under the avatar root.
// Deoptimising rebuilds the bone objects from the avatar and reconnects the skinned meshes.
// Both edit the scene: main thread only, outside the animator's batches.
#include <string>
#include <vector>

struct HumanDescription;
namespace Orvane
{
class GameObject;
}

namespace AnimatorUtility
{
// Nothing unless the object has an optimisable animator that still has its hierarchy.
void OptimizeTransformHierarchy(Orvane::GameObject& gameObject, const std::string* exposedTransformNames, int count);
// Nothing unless the object has an optimisable animator whose hierarchy was removed.
void DeoptimizeTransformHierarchy(Orvane::GameObject& gameObject);
// Destroys the objects under gameObject whose transform carries nothing: no other component,
// no human bone or root-motion name of the description, no exposed path, no skinned bone (with
// keepSkinnedBones), and no kept transform below it.
void RemoveUnnecessaryTransforms(Orvane::GameObject& gameObject, const HumanDescription* description,
                                 const std::string* exposedNames, int count, bool keepSkinnedBones);
} // namespace AnimatorUtility
