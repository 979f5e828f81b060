#pragma once
// Sampling one clip onto a game object's hierarchy at one time (no component state), and matching
// a skeleton's path hashes against a scene hierarchy to find where an avatar's root is.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationClip;
class Renderer;
class Transform;
namespace Orvane
{
class GameObject;
}
namespace torvik
{
namespace skeleton
{
struct Skeleton;
}
} // namespace torvik

// An Animator on the game object samples first; when it declines, the clip's curves are bound
// and written one by one.
void SampleAnimation(Orvane::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);

// The running CRC-32 of a path: 0xFFFFFFFF stands for the empty path; names are joined by "/".
// The path's id is the complement of the running hash.
constexpr uint32_t kEmptyPathHash = 0xFFFFFFFFu;
uint32_t AppendPathToHash(uint32_t hash, const char* name);
// The child whose path (parent's running hash, then its name) has the id, trying children from
// `firstChild` on; null when none.
Transform* FindChildWithID(Transform& transform, uint32_t parentHash, uint32_t id, uint32_t& childHash, int firstChild);
// How many descendant nodes of `node` are found below the transform standing for it.
int HiearchyMatches(Transform& transform, const torvik::skeleton::Skeleton& skeleton, int node, uint32_t hash);
// Direct children whose bare name's CRC-32 is one of the ids (one per skeleton node).
int HiearchyMatchesOpt(Transform& transform, const torvik::skeleton::Skeleton& skeleton, const uint32_t* ids);
// The transform and its descendants in pre-order.
void BuildTransformList(Transform& transform, dynamic_array<Transform*>& out);
// The first renderer of each game object of the hierarchy, depth first in child order (the
// renderers whose visibility culls an animation component).
void CollectRenderersInHierarchy(Transform& root, dynamic_array<Renderer*>& out);
// The transform below root whose hierarchy matches the skeleton best (the earlier on ties); null
// when nothing matches.
Transform* FindAvatarRoot(const torvik::skeleton::Skeleton& skeleton, const uint32_t* ids, Transform& root,
                          bool matchFullPaths);
