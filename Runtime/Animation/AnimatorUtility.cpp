/*
 * Converts a character between a full tree of bone objects and a flat one in which only needed
 * transforms remain, and back. The link between scene, skeleton and meshes is the CRC32 of a
 * transform's path from the avatar root, which the avatar's name table turns back into a path.
 * Optimising detaches the skinned meshes, flattens the bones and then prunes them; deoptimising
 * recreates and places the bones before it rebinds the meshes. Both pass through FindTarget, which
 * tests the animator's hierarchy flag, and both flip that flag last, so repeating either does
 * nothing.
 */
#include "Runtime/Animation/AnimatorUtility.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TransformPath.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <algorithm>

namespace animatorutility
{
// A node of the skeleton with that ID; -1 when none.
int FindSkeletonNode(const torvik::skeleton::Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return int(i);
    return -1;
}

// "Hips/Spine" gives "Spine"; a path without a slash is returned whole.
std::string LastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

dynamic_array<Orvane::Component*> SkinnedMeshesUnder(Orvane::GameObject& gameObject)
{
    dynamic_array<Orvane::Component*> renderers;
    GetComponentsInChildren(gameObject, true, SkinnedMeshRenderer::kClassID, renderers);
    return renderers;
}

// An animator that can be optimised, its avatar root and the avatar constant with a skeleton.
struct Target
{
    Animator* animator = nullptr;
    Transform* root = nullptr;
    const torvik::animation::AvatarConstant* constant = nullptr;
};

Target FindTarget(Orvane::GameObject& gameObject, bool hasHierarchy)
{
    Target target;
    Animator* animator = gameObject.QueryComponent<Animator>();
    if (animator == nullptr || !animator->IsOptimizable() || animator->GetHasTransformHierarchy() != hasHierarchy)
        return target;
    Transform* root = animator->GetAvatarRoot();
    const torvik::animation::AvatarConstant* constant = animator->GetAvatar()->GetAsset();
    if (root == nullptr || constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return target;
    // The fields are filled only after all checks have passed, so callers need to test the
    // animator alone.
    target.animator = animator;
    target.root = root;
    target.constant = constant;
    return target;
}

// Transforms under root whose path is not a skeleton node; their subtrees are not visited.
void GetNonSkeletonTransformsRecursive(const torvik::skeleton::Skeleton& skeleton, Transform& root,
                                       Transform& transform, std::vector<Transform*>& out)
{
    const std::string path = CalculateTransformPath(transform, &root);
    if (FindSkeletonNode(skeleton, ComputeCRC32(path.data(), path.size())) < 0)
    {
        // Only the top of such a subtree is listed. A prop under a hand bone is recorded once, and
        // what hangs below it travels with it.
        out.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        GetNonSkeletonTransformsRecursive(skeleton, root, transform.GetChild(i), out);
}

void FlattenSkeletonTransformHierarchyRecurse(const std::vector<Transform*>& keep, Transform& root,
                                              Transform& transform)
{
    // Re-parenting removes the child from this list, so the index advances past kept ones only.
    int index = 0;
    while (index < transform.GetChildrenCount())
    {
        Transform& child = transform.GetChild(index);
        // A kept child stays under its present parent with its subtree untouched, so a prop still
        // follows its bone after that bone has moved to the root.
        if (std::find(keep.begin(), keep.end(), &child) != keep.end())
        {
            ++index;
            continue;
        }
        // The loop ends only because the child leaves this transform's list. It must therefore
        // start below the root and not at the root, whose children would be re-parented to where
        // they already are.
        child.SetParent(&root, Transform::kWorldPositionStays);
        FlattenSkeletonTransformHierarchyRecurse(keep, root, child);
    }
}

// Lists a transform before its descendants. RemoveUnnecessaryTransforms relies on this order and
// on the starting transform being at index 0.
void CollectTransforms(Transform& transform, std::vector<Transform*>& out)
{
    out.push_back(&transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectTransforms(transform.GetChild(i), out);
}

Vector3f Vector3Of(const math::float4& v)
{
    float lanes[4];
    v.store(lanes);
    return Vector3f(lanes[0], lanes[1], lanes[2]);
}

Quaternionf QuaternionOf(const math::float4& v)
{
    float lanes[4];
    v.store(lanes);
    return Quaternionf(lanes[0], lanes[1], lanes[2], lanes[3]);
}

// An unknown ID gives an empty path, which TransformAtPath resolves to the root and not to null;
// callers that must tell the two apart check FindSkeletonNode first.
std::string PathOf(const TOSVector& tos, uint32_t id)
{
    const auto found = tos.find(id);
    return found != tos.end() ? found->second : std::string();
}

Transform* TransformAtPath(Transform& root, const std::string& path)
{
    return path.empty() ? &root : FindRelativeTransformWithPath(root, path.c_str(), false);
}
} // namespace animatorutility

namespace AnimatorUtility
{
namespace au = animatorutility;

void OptimizeTransformHierarchy(Orvane::GameObject& gameObject, const std::string* exposedTransformNames, int count)
{
    const au::Target target = au::FindTarget(gameObject, true);
    if (target.animator == nullptr)
        return;
    // The animator's jobs read the transforms about to move.
    CompleteFenceInternal(target.animator->GetJobFence());
    // The skinned meshes stop reading bones: their own transform takes the root bone's pose.
    for (Orvane::Component* component : au::SkinnedMeshesUnder(target.root->GetGameObject()))
    {
        auto& renderer = static_cast<SkinnedMeshRenderer&>(*component);
        // The pose has to be read before the root bone reference is cleared on the lines below.
        if (Transform* rootBone = renderer.GetRootBone())
            renderer.GetGameObject().GetComponentTransform().SetPositionAndRotation(rootBone->GetPosition(),
                                                                                    rootBone->GetRotation());
        renderer.SetRootBone(PPtr<Transform>());
        renderer.SetBones({});
    }
    // Must run before flattening: the test hashes each transform's path, and re-parenting changes
    // those paths.
    std::vector<Transform*> nonSkeleton;
    au::GetNonSkeletonTransformsRecursive(*target.constant->m_AvatarSkeleton, *target.root, *target.root, nonSkeleton);
    const int childCount = target.root->GetChildrenCount();
    // A copy of the child list, because flattening appends bones to the root's own list while the
    // loop below runs. The bones added there are handled by the recursion that moved them.
    std::vector<Transform*> children;
    for (int i = 0; i < childCount; ++i)
        children.push_back(&target.root->GetChild(i));
    for (Transform* child : children)
        au::FlattenSkeletonTransformHierarchyRecurse(nonSkeleton, *target.root, *child);
    target.animator->ClearObject();
    std::vector<std::string> names;
    // The bones have just been flattened, so the callers' full paths no longer lead anywhere:
    // "Hips/Spine/Head" is now found as "Head".
    for (int i = 0; i < count; ++i)
        names.push_back(au::LastComponent(exposedTransformNames[i]));
    // No skinned bones are asked for, since the renderers' bone lists were emptied above; a bone
    // survives by being exposed, by carrying another component or by having a kept transform below
    // it.
    RemoveUnnecessaryTransforms(gameObject, nullptr, names.data(), int(names.size()), false);
    target.animator->SetHasTransformHierarchy(false);
}

void RemoveUnnecessaryTransforms(Orvane::GameObject& gameObject, const HumanDescription* description,
                                 const std::string* exposedNames, int count, bool keepSkinnedBones)
{
    Transform& top = gameObject.GetComponentTransform();
    std::vector<Transform*> transforms;
    au::CollectTransforms(top, transforms);
    std::vector<char> keep(transforms.size());
    // The transform itself counts as one component, so a count above 1 means the object carries
    // something else.
    for (size_t i = 0; i < transforms.size(); ++i)
        keep[i] = transforms[i]->GetGameObject().GetComponentCount() > 1;
    // A null or a transform outside the collected tree is not found and is ignored, so an exposed
    // path that matches nothing has no effect.
    const auto markKept = [&](const Transform* transform)
    {
        const auto found = std::find(transforms.begin(), transforms.end(), transform);
        if (found != transforms.end())
            keep[size_t(found - transforms.begin())] = 1;
    };
    if (description != nullptr)
    {
        for (size_t i = 0; i < transforms.size(); ++i)
        {
            // The description holds names and not paths, so several objects sharing a bone's name
            // are all kept.
            const std::string name = transforms[i]->GetGameObject().GetName();
            for (const HumanBone& bone : description->m_Human)
                keep[i] |= char(bone.m_BoneName == name);
            keep[i] |= char(!description->m_RootMotionBoneName.empty() && description->m_RootMotionBoneName == name);
        }
    }
    for (int i = 0; i < count; ++i)
        markKept(FindRelativeTransformWithPath(top, exposedNames[i].c_str(), false));
    if (keepSkinnedBones)
    {
        for (Orvane::Component* component : au::SkinnedMeshesUnder(gameObject))
            for (const PPtr<Transform>& bone : static_cast<SkinnedMeshRenderer&>(*component).GetBones())
                markKept(bone);
    }
    // Parents come before children: from the last, a kept transform keeps its parent.
    for (size_t i = transforms.size(); i-- > 1;)
        if (keep[i])
            markKept(transforms[i]->GetParent());
    // Goes from the last to index 1, so children go before their parents and the top object is
    // never destroyed. Because keeping was passed up to the parents first, no destroyed object has
    // a kept descendant.
    for (size_t i = transforms.size(); i-- > 1;)
        if (!keep[i])
            DestroyObjectHighLevel(&transforms[i]->GetGameObject());
}

void DeoptimizeTransformHierarchy(Orvane::GameObject& gameObject)
{
    const au::Target target = au::FindTarget(gameObject, false);
    if (target.animator == nullptr)
        return;
    const torvik::skeleton::Skeleton& skeleton = *target.constant->m_AvatarSkeleton;
    const TOSVector& tos = target.animator->GetAvatar()->GetTOS();
    const torvik::skeleton::SkeletonPose* defaults = target.constant->m_DefaultPose.Get();
    // Nodes are visited in skeleton order, which must put parents before children: a node is
    // attached by looking up its parent's path, and that works only once the parent is in place.
    // Node 0 gets no object of its own.
    for (uint32_t node = 1; node < skeleton.m_Count; ++node)
    {
        const std::string path = au::PathOf(tos, skeleton.m_ID[node]);
        const std::string name = au::LastComponent(path);
        // The search is by name, because an exposed bone now lies flat under the root and not at
        // its skeleton path. Reusing it keeps its components and children.
        Transform* transform = FindTransformWithName(target.root, name.c_str());
        if (transform == nullptr)
            transform = &CreateGameObject(name, "Transform", nullptr).GetComponentTransform();
        const size_t slash = path.rfind('/');
        // "Hips/Spine" gives the parent "Hips"; "Hips" gives an empty path, which stands for the
        // avatar root.
        const std::string parentPath = slash == std::string::npos ? std::string() : path.substr(0, slash);
        Transform* parent = au::TransformAtPath(*target.root, parentPath);
        if (parent == nullptr || parent == transform)
            continue;
        transform->SetParent(parent, Transform::kWorldPositionStays);
        // The default pose is indexed by node like the skeleton and replaces the local values left
        // by re-parenting. A node beyond the pose keeps its world placement.
        if (defaults != nullptr && node < defaults->m_Count)
        {
            transform->SetLocalPosition(au::Vector3Of(defaults->m_X[node].t));
            transform->SetLocalRotation(au::QuaternionOf(defaults->m_X[node].q));
            transform->SetLocalScale(au::Vector3Of(defaults->m_X[node].s));
        }
    }
    for (Orvane::Component* component : au::SkinnedMeshesUnder(target.root->GetGameObject()))
    {
        auto& renderer = static_cast<SkinnedMeshRenderer&>(*component);
        Mesh* mesh = renderer.GetMesh();
        if (mesh == nullptr)
            continue;
        // A zero hash leaves the renderer's root bone as it is. A hash the skeleton does not know
        // clears it, and a result that is the renderer's own transform is not assigned.
        const uint32_t rootHash = mesh->GetRootBoneNameHash();
        if (rootHash != 0)
        {
            const int node = au::FindSkeletonNode(skeleton, rootHash);
            Transform* rootBone = node >= 0 ? au::TransformAtPath(*target.root, au::PathOf(tos, rootHash)) : nullptr;
            if (node < 0)
                renderer.SetRootBone(PPtr<Transform>());
            else if (rootBone != &renderer.GetGameObject().GetComponentTransform())
                renderer.SetRootBone(PPtr<Transform>(rootBone));
        }
        std::vector<PPtr<Transform>> bones;
        for (uint32_t hash : mesh->GetBoneNameHashes())
        {
            const int node = au::FindSkeletonNode(skeleton, hash);
            // A missing bone adds a null entry instead of being skipped, so the list keeps the
            // order and length of the mesh's bone hashes.
            bones.emplace_back(node >= 0 ? au::TransformAtPath(*target.root, au::PathOf(tos, hash)) : nullptr);
        }
        renderer.SetBones(bones);
    }
    target.animator->SetHasTransformHierarchy(true);
}
} // namespace AnimatorUtility
