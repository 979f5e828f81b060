/*
 * Turns a GameObject hierarchy and a HumanDescription into the constant that an Avatar copies. The
 * hierarchy is flattened into a list of named transforms and validated, and each surviving entry
 * becomes the skeleton node of the same index, so list order is the numbering used by the poses. A
 * humanoid then gets a second, smaller skeleton cut out of the first, with nodes matched between
 * the two by path hash; a generic avatar gets at most a root motion chain. Failures come back as
 * text, an empty string meaning success, and the avatar is touched only after every check has
 * passed.
 */
#include "Runtime/Animation/AvatarBuilder.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/TorvikUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/human/hand.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <algorithm>
#include <cmath>

namespace AvatarBuilder
{
namespace
{
namespace s = torvik::skeleton;
namespace h = torvik::human;
namespace hd = torvik::hand;

// Human bones share one number line: body bones first, then left fingers, then right fingers.
// Subtracting the start of a range gives the index local to that hand, so kRightFingers + 3 is
// finger bone 3 of the right hand.
constexpr int32_t kBodyBones = h::kLastBone;
constexpr int32_t kHandBones = hd::kLastBone;
constexpr int32_t kLeftFingers = kBodyBones;
constexpr int32_t kRightFingers = kBodyBones + kHandBones;
constexpr int32_t kAllBones = kBodyBones + 2 * kHandBones;
constexpr float kDegreesToRadians = 0.017453292f;

// Linear search in which the first entry with the name wins. Null means the description has no
// entry for that human bone.
const HumanBone* FindHumanBone(const HumanDescription& description, const std::string& humanName)
{
    for (const HumanBone& bone : description.m_Human)
        if (bone.m_HumanName == humanName)
            return &bone;
    return nullptr;
}

// The first match at or after "from" wins, or -1 if there is none. Starting at 1 leaves the first
// list entry out of the search.
int32_t FindNamed(const NamedTransforms& named, const std::string& name, size_t from = 0)
{
    for (size_t i = from; i < named.size(); ++i)
        if (named[i].name == name)
            return int32_t(i);
    return -1;
}

// Matches by pointer, so transforms that share a name stay distinct. The null parent of a top-most
// transform matches no entry and gives -1, which doubles as "no parent" in the skeleton.
int32_t FindTransform(const NamedTransforms& named, const Transform* transform)
{
    for (size_t i = 0; i < named.size(); ++i)
        if (named[i].transform == transform)
            return int32_t(i);
    return -1;
}

// A transform counts as its own ancestor here. A null ancestor gives false, because the walk ends
// before comparing against null.
bool IsAncestorOrSelf(const Transform* ancestor, const Transform* transform)
{
    for (const Transform* t = transform; t != nullptr; t = t->GetParent())
        if (t == ancestor)
            return true;
    return false;
}

const char* NameOf(const Transform* transform)
{
    return transform->GetGameObject().GetName();
}

math::trsX LocalX(const Transform& transform)
{
    const Vector3f& t = transform.GetLocalPosition();
    const Quaternionf& q = transform.GetLocalRotation();
    const Vector3f& sc = transform.GetLocalScale();
    return {math::float4(t.x, t.y, t.z, 0.0f), math::float4(q.x, q.y, q.z, q.w), math::float4(sc.x, sc.y, sc.z, 1.0f)};
}

math::trsX BoneX(const SkeletonBone& bone)
{
    const Vector3f& t = bone.m_Position;
    const Quaternionf& q = bone.m_Rotation;
    const Vector3f& sc = bone.m_Scale;
    return {math::float4(t.x, t.y, t.z, 0.0f), math::float4(q.x, q.y, q.z, q.w), math::float4(sc.x, sc.y, sc.z, 1.0f)};
}

// Marks the node, the stop node and everything between them. If the stop node is not met, the walk
// ends after the parentless node, whose parent is -1.
void MarkBoneUp(const s::Skeleton& skeleton, std::vector<bool>& marks, int32_t node, int32_t stop)
{
    // Validation made the stop node an ancestor; the node count bounds the walk all the same.
    for (int32_t steps = 0; node >= 0 && steps <= int32_t(skeleton.m_Count); ++steps)
    {
        marks[size_t(node)] = true;
        if (node == stop)
            return;
        node = skeleton.m_Node[node].m_ParentId;
    }
}

// Hashes only the text after the last slash: for "Root/Hips" the slash is at 4, the start is 5 and
// "Hips" is hashed. A path without a slash is hashed whole.
uint32_t LastComponentId(const std::string& path, size_t slash)
{
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    return ComputeCRC32(path.data() + start, path.size() - start);
}

// Ids are the link between the full skeleton and the skeletons cut from it, since a node's index
// differs between them. Returns -1 when the id is absent.
int32_t FindNodeWithId(const s::Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return int32_t(i);
    return -1;
}
bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Set-up divides by bone lengths and normalises rotations: a NaN or an infinity there would
// spread through the whole human, so such a description is refused before anything is built.
std::string FindNonFinite(const HumanDescription& description)
{
    for (const SkeletonBone& bone : description.m_Skeleton)
    {
        const Quaternionf& q = bone.m_Rotation;
        if (!Finite(bone.m_Position) || !Finite(bone.m_Scale) || !std::isfinite(q.x) || !std::isfinite(q.y) ||
            !std::isfinite(q.z) || !std::isfinite(q.w))
            return Format("Skeleton bone '%s' has a non-finite pose", bone.m_Name.c_str());
    }
    // Limits are checked only when flagged as modified, because BuildAvatar reads no others.
    for (const HumanBone& bone : description.m_Human)
        if (bone.m_Limit.m_Modified && (!Finite(bone.m_Limit.m_Min) || !Finite(bone.m_Limit.m_Max)))
            return Format("Human bone '%s' has a non-finite limit", bone.m_HumanName.c_str());
    const float values[] = {description.m_ArmTwist,   description.m_ForeArmTwist, description.m_UpperLegTwist,
                            description.m_LegTwist,   description.m_ArmStretch,   description.m_LegStretch,
                            description.m_FeetSpacing};
    for (float value : values)
        if (!std::isfinite(value))
            return "The HumanDescription has a non-finite twist, stretch or feet spacing";
    return std::string();
}
} // namespace

// Expects a bone in the range 0 to kAllBones - 1. Anything from kRightFingers up is treated as a
// right finger, with no upper check here.
std::string HumanBoneName(int32_t bone)
{
    if (bone < kBodyBones)
        return HumanTrait::Body::GetBoneName(bone);
    if (bone < kRightFingers)
        return HumanTrait::GetFingerName(bone - kLeftFingers, true);
    return HumanTrait::GetFingerName(bone - kRightFingers, false);
}

// Appends to the list without clearing it, so a caller that reuses a list must empty it first. The
// filter compares bare names, not paths.
void GetAllChildren(Transform& start, NamedTransforms& namedTransforms, const std::vector<std::string>& filterNames)
{
    // The start's own path runs from the top-most root of its hierarchy.
    std::vector<const Transform*> up;
    // The loop stops at the transform without a parent, so the top-most root's name is in no path.
    // A start that is itself the root has the path "", and one two levels below it has
    // "Child/Start".
    for (const Transform* t = &start; t->GetParent() != nullptr; t = t->GetParent())
        up.push_back(t);
    std::string path;
    for (auto it = up.rbegin(); it != up.rend(); ++it)
        path += (path.empty() ? "" : "/") + std::string(NameOf(*it));

    // Depth first with an explicit stack: parents before children, children in their order.
    struct Entry
    {
        Transform* transform;
        std::string path;
    };
    std::vector<Entry> stack{{&start, path}};
    while (!stack.empty())
    {
        // The entry is moved out before the pop and before any push, as pushing children may
        // reallocate the stack.
        Entry entry = std::move(stack.back());
        stack.pop_back();
        const std::string name = NameOf(entry.transform);
        // A transform the filter rejects is left out of the list, but its children are still
        // visited and their paths still contain its name. An empty filter accepts everything.
        if (filterNames.empty() || std::find(filterNames.begin(), filterNames.end(), name) != filterNames.end())
            namedTransforms.push_back({name, entry.path, entry.transform});
        // Pushed last to first, so the first child is popped first and siblings come out in their
        // hierarchy order.
        for (int i = entry.transform->GetChildrenCount() - 1; i >= 0; --i)
        {
            Transform& child = entry.transform->GetChild(i);
            stack.push_back({&child, entry.path.empty() ? std::string(NameOf(&child))
                                                        : entry.path + "/" + NameOf(&child)});
        }
    }
}

// Looks at the description alone, with no hierarchy: required bones must have an entry, and
// neither a human name nor a transform name may be used twice. "error" is written only on failure.
bool IsValidHumanDescription(const HumanDescription& description, std::string& error)
{
    for (int32_t bone = 0; bone < kBodyBones; ++bone)
        if (HumanTrait::RequiredBone(bone) && FindHumanBone(description, HumanBoneName(bone)) == nullptr)
        {
            error = Format("Required human bone '%s' not found", HumanBoneName(bone).c_str());
            return false;
        }
    const std::vector<HumanBone>& human = description.m_Human;
    for (size_t i = 0; i < human.size(); ++i)
    {
        // An entry without a transform name is an unmapped bone and does not start a comparison.
        if (human[i].m_BoneName.empty())
            continue;
        for (size_t j = i + 1; j < human.size(); ++j)
            if (human[j].m_HumanName == human[i].m_HumanName)
            {
                error = Format("Found duplicate human bone '%s' with transform '%s' and '%s'",
                               human[i].m_HumanName.c_str(), human[j].m_BoneName.c_str(), human[i].m_BoneName.c_str());
                return false;
            }
    }
    for (size_t i = 0; i < human.size(); ++i)
    {
        // Skipping empty names keeps several unmapped bones from being reported as sharing one
        // transform.
        if (human[i].m_BoneName.empty())
            continue;
        for (size_t j = i + 1; j < human.size(); ++j)
            if (human[j].m_BoneName == human[i].m_BoneName)
            {
                error = Format("Found duplicate transform '%s' for human bone '%s' and '%s'",
                               human[i].m_BoneName.c_str(), human[j].m_HumanName.c_str(), human[i].m_HumanName.c_str());
                return false;
            }
    }
    return true;
}

// Resolves in two steps, human bone to transform name and then name to transform. Null covers both
// a bone without an entry and a name absent from the list, so the result depends on whether the
// list has been filtered.
Transform* GetTransform(int32_t humanBone, const HumanDescription& description, const NamedTransforms& namedTransforms)
{
    const HumanBone* bone = FindHumanBone(description, HumanBoneName(humanBone));
    if (bone == nullptr)
        return nullptr;
    const int32_t index = FindNamed(namedTransforms, bone->m_BoneName);
    return index < 0 ? nullptr : namedTransforms[size_t(index)].transform;
}

Transform* GetHipsNode(const HumanDescription& description, const NamedTransforms& namedTransforms)
{
    return GetTransform(h::kHips, description, namedTransforms);
}

Transform* GetRootMotionNode(const HumanDescription& description, const NamedTransforms& namedTransforms)
{
    const int32_t index = FindNamed(namedTransforms, description.m_RootMotionBoneName);
    return index < 0 ? nullptr : namedTransforms[size_t(index)].transform;
}

// Checks the description against the list that will become the skeleton. The order matters: the
// first loop proves that required bones resolve, and the later steps dereference those transforms
// without testing them for null.
bool IsValidHuman(const HumanDescription& description, const NamedTransforms& namedTransforms,
                  Transform& rootTransform, std::string& error)
{
    for (int32_t bone = 0; bone < kBodyBones; ++bone)
    {
        if (!HumanTrait::RequiredBone(bone))
            continue;
        const HumanBone* humanBone = FindHumanBone(description, HumanBoneName(bone));
        if (humanBone == nullptr)
        {
            error = Format("Required human bone '%s' not found", HumanBoneName(bone).c_str());
            return false;
        }
        if (FindNamed(namedTransforms, humanBone->m_BoneName) < 0)
        {
            error = Format("Transform '%s' for human bone '%s' not found", humanBone->m_BoneName.c_str(),
                           HumanBoneName(bone).c_str());
            return false;
        }
    }
    Transform* hips = GetHipsNode(description, namedTransforms);
    if (hips->GetParent() == nullptr)
    {
        error = Format("Hips bone '%s' must have a parent", NameOf(hips));
        return false;
    }
    // The hips' parent supplies the id of node 0 of the human skeleton, so it has to be a node of
    // the main skeleton too.
    if (FindTransform(namedTransforms, hips->GetParent()) < 0)
    {
        error = Format("Hips bone parent '%s' must be included in the HumanDescription Skeleton",
                       NameOf(hips->GetParent()));
        return false;
    }
    for (int32_t bone = 0; bone < kAllBones; ++bone)
    {
        Transform* transform = GetTransform(bone, description, namedTransforms);
        if (transform == nullptr)
            continue;
        // Climbs to the nearest required bone, passing over optional parents because those may be
        // unmapped. With no required bone above it, as for a bone whose parent is -1, there is
        // nothing to check.
        int32_t required = HumanTrait::GetParent(bone);
        while (required >= 0 && !HumanTrait::RequiredBone(required))
            required = HumanTrait::GetParent(required);
        if (required < 0)
            continue;
        Transform* ancestor = GetTransform(required, description, namedTransforms);
        if (!IsAncestorOrSelf(ancestor, transform))
        {
            error = Format("Transform '%s' is not an ancestor of '%s'", NameOf(ancestor), NameOf(transform));
            return false;
        }
    }
    // A filter can drop a transform from the middle of a branch, which would leave its children
    // with parent -1 and cut the skeleton in two. The root itself, its direct children and
    // parentless transforms are exempt, so the root may be left out of the list.
    for (const NamedTransform& named : namedTransforms)
    {
        Transform* parent = named.transform->GetParent();
        if (named.transform == &rootTransform || parent == nullptr || parent == &rootTransform)
            continue;
        if (FindTransform(namedTransforms, parent) < 0)
        {
            error = Format("Transform '%s' parent '%s' must be included in the HumanDescription Skeleton",
                           named.name.c_str(), NameOf(parent));
            return false;
        }
    }
    return true;
}

// Fills the list in up to two passes: the whole hierarchy first, so that a missing hips or root
// motion transform is reported by name, then only the names of the description's skeleton if
// asked. The unnamed bool has no effect. An empty return value means the list is not empty and,
// for a humanoid, has passed IsValidHuman.
std::string GenerateAvatarMap(Orvane::GameObject& gameObject, NamedTransforms& namedTransforms,
                              const HumanDescription& description, bool, AvatarType avatarType, bool useSkeletonFilter)
{
    std::string error;
    const bool humanoid = avatarType == kHumanoid;
    if (humanoid && !IsValidHumanDescription(description, error))
        return error;
    Transform& root = gameObject.GetComponentTransform();
    namedTransforms.clear();
    GetAllChildren(root, namedTransforms, {});
    if (humanoid)
    {
        // The pointer is used without a null test; it relies on the description check above having
        // demanded the hips as a required bone.
        const HumanBone* hips = FindHumanBone(description, HumanBoneName(h::kHips));
        if (FindNamed(namedTransforms, hips->m_BoneName) < 0)
            return Format("Transform '%s' for human bone '%s' not found", hips->m_BoneName.c_str(), "Hips");
    }
    else if (!description.m_RootMotionBoneName.empty() && GetRootMotionNode(description, namedTransforms) == nullptr)
        return Format("Cannot find root motion transform '%s'", description.m_RootMotionBoneName.c_str());
    if (useSkeletonFilter)
    {
        // If the description lists no skeleton bones, this filter stays empty and GetAllChildren
        // accepts every transform again.
        std::vector<std::string> filter;
        for (const SkeletonBone& bone : description.m_Skeleton)
            filter.push_back(bone.m_Name);
        namedTransforms.clear();
        GetAllChildren(root, namedTransforms, filter);
    }
    if (humanoid && !IsValidHuman(description, namedTransforms, root, error))
        return error;
    if (namedTransforms.empty())
        return "No transform is included in the HumanDescription Skeleton";
    return error;
}

// Writes entry i to pose slot i, so the pose must have been made for a skeleton with at least as
// many nodes as the list has entries.
void ReadFromLocalTransformToSkeletonPose(s::SkeletonPose& pose, const NamedTransforms& namedTransforms)
{
    for (size_t i = 0; i < namedTransforms.size(); ++i)
        pose.m_X[i] = LocalX(*namedTransforms[i].transform);
}

// Everything is built in a local allocator and handed over in the last step, so an early return
// leaves the avatar as it was. The returned text is prefixed with the GameObject's name.
std::string BuildAvatar(Avatar& avatar, Orvane::GameObject& gameObject, bool flag, const HumanDescription& description,
                        Options options)
{
    NamedTransforms named;
    const std::string error =
        GenerateAvatarMap(gameObject, named, description, flag, options.avatarType, options.useSkeletonFilter);
    if (!error.empty())
        return Format("AvatarBuilder '%s': %s", gameObject.GetName(), error.c_str());
    const std::string nonFinite = FindNonFinite(description);
    if (!nonFinite.empty())
        return Format("AvatarBuilder '%s': %s", gameObject.GetName(), nonFinite.c_str());

    torvik::memory::ChainedAllocator allocator(30720);
    TOSVector tos;
    const int32_t count = int32_t(named.size());
    s::Skeleton* skeleton = s::CreateSkeleton(count, 0, allocator);
    std::vector<uint32_t> nameIds(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        // Node i is list entry i. The depth-first order puts parents at lower indices than their
        // children, which the loops that cut out smaller skeletons below depend on.
        skeleton->m_Node[i].m_ParentId = FindTransform(named, named[size_t(i)].transform->GetParent());
        skeleton->m_Node[i].m_AxesId = -1;
        skeleton->m_ID[i] = ProccessString(tos, named[size_t(i)].path);
        const std::string& path = named[size_t(i)].path;
        const size_t slash = path.rfind('/');
        nameIds[size_t(i)] = LastComponentId(path, slash);
    }

    s::SkeletonPose* bindPose = s::CreateSkeletonPose<math::trsX>(skeleton, allocator);
    // The bind pose is layered: identity, then the live local transforms if requested, then the
    // description's bones. A later layer overwrites an earlier one, so a node that neither source
    // covers stays at identity.
    for (int32_t i = 0; i < count; ++i)
        bindPose->m_X[i] = math::trsIdentity();
    if (options.readFromLocalTransform)
        ReadFromLocalTransformToSkeletonPose(*bindPose, named);
    const std::vector<SkeletonBone>& bones = description.m_Skeleton;
    if (!bones.empty())
    {
        // The description's first bone may only set node 0, and only if the names agree. The other
        // bones search from node 1, so a child that shares the root's name cannot overwrite the
        // root's pose.
        if (bones[0].m_Name == named[0].name)
            bindPose->m_X[0] = BoneX(bones[0]);
        for (size_t k = 1; k < bones.size(); ++k)
        {
            const int32_t node = FindNamed(named, bones[k].m_Name, 1);
            if (node >= 0)
                bindPose->m_X[node] = BoneX(bones[k]);
        }
    }
    s::SkeletonPose* globalPose = s::CreateSkeletonPose<math::trsX>(skeleton, allocator);
    // Must follow the last write to the bind pose: the root motion transform and the human axes
    // are both derived from these global transforms.
    s::SkeletonPoseComputeGlobal(skeleton, bindPose, globalPose);
    // Unlike the bind pose, the default pose is read from the live transforms whatever the options
    // say.
    s::SkeletonPose* defaultPose = s::CreateSkeletonPose<math::trsX>(skeleton, allocator);
    ReadFromLocalTransformToSkeletonPose(*defaultPose, named);

    h::Human* human = nullptr;
    s::Skeleton* rootMotionSkeleton = nullptr;
    int32_t rootMotionIndex = -1;
    math::trsX rootMotionX = math::trsIdentity();
    if (options.avatarType != kHumanoid)
    {
        // The name was checked against the unfiltered hierarchy. If the skeleton filter has since
        // removed that transform, the index is -1 and the avatar is built without root motion.
        rootMotionIndex = description.m_RootMotionBoneName.empty() ? -1 : FindNamed(named, description.m_RootMotionBoneName);
        if (rootMotionIndex >= 0)
        {
            rootMotionX = globalPose->m_X[rootMotionIndex];
            std::vector<bool> marks(size_t(count), false);
            MarkBoneUp(*skeleton, marks, rootMotionIndex, 0);
            const int32_t chain = int32_t(std::count(marks.begin(), marks.end(), true));
            rootMotionSkeleton = s::CreateSkeleton(chain, 0, allocator);
            int32_t c = 0;
            for (int32_t i = 0; i < count; ++i)
                if (marks[size_t(i)])
                {
                    // The marked nodes form a single line from ancestor to descendant and are met
                    // in that order, so each one's parent is the slot before it. For marked nodes
                    // 0, 2 and 5 the parents are -1, 0 and 1.
                    rootMotionSkeleton->m_Node[c] = {c - 1, -1};
                    rootMotionSkeleton->m_ID[c] = skeleton->m_ID[i];
                    ++c;
                }
        }
    }
    else
    {
        // Which human bones each node carries: body, left fingers, right fingers.
        std::vector<std::vector<int32_t>> lists[3];
        for (auto& list : lists)
            list.assign(size_t(count), {});
        int32_t mappedLeft = 0, mappedRight = 0, hipsNode = -1;
        for (int32_t bone = 0; bone < kAllBones; ++bone)
        {
            const int32_t kind = bone < kLeftFingers ? 0 : bone < kRightFingers ? 1 : 2;
            const int32_t index = kind == 0 ? bone : kind == 1 ? bone - kLeftFingers : bone - kRightFingers;
            const HumanBone* humanBone = FindHumanBone(description, HumanBoneName(bone));
            if (humanBone == nullptr)
                continue;
            for (int32_t i = 0; i < count; ++i)
                if (named[size_t(i)].name == humanBone->m_BoneName)
                {
                    lists[kind][size_t(i)].push_back(index);
                    mappedLeft += kind == 1 ? 1 : 0;
                    mappedRight += kind == 2 ? 1 : 0;
                    if (bone == h::kHips)
                        hipsNode = i;
                }
        }
        std::vector<bool> marks(size_t(count), false);
        std::vector<bool> mapped(size_t(count), false);
        int32_t axesCount = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            const size_t n = lists[0][size_t(i)].size() + lists[1][size_t(i)].size() + lists[2][size_t(i)].size();
            if (n == 0)
                continue;
            mapped[size_t(i)] = true;
            axesCount += int32_t(n);
            // Unmapped nodes between a mapped bone and the hips are marked too, because the human
            // skeleton needs an unbroken chain of parents.
            MarkBoneUp(*skeleton, marks, i, hipsNode);
        }
        // The extra node is slot 0, which stands for the hips' parent and has no axes. With 25
        // marked nodes the human skeleton has 26.
        const int32_t humanCount = 1 + int32_t(std::count(marks.begin(), marks.end(), true));
        s::Skeleton* humanSkeleton = s::CreateSkeleton(humanCount, axesCount, allocator);
        const int32_t hipsParent = skeleton->m_Node[hipsNode].m_ParentId;
        humanSkeleton->m_Node[0] = {-1, -1};
        humanSkeleton->m_ID[0] = hipsParent >= 0 ? skeleton->m_ID[hipsParent] : 0;
        int32_t next = 1, axes = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            if (!marks[size_t(i)])
                continue;
            humanSkeleton->m_ID[next] = skeleton->m_ID[i];
            const int32_t parent = skeleton->m_Node[i].m_ParentId;
            // The parent was copied earlier in this loop, so its id is already present. For the
            // hips the lookup finds slot 0, which holds the id of their parent; a parent that was
            // not copied also falls back to 0.
            humanSkeleton->m_Node[next].m_ParentId =
                parent >= 0 ? std::max(0, FindNodeWithId(*humanSkeleton, skeleton->m_ID[parent])) : 0;
            // Axes slots are handed out in node order to mapped nodes only. Unmapped in-between
            // nodes get -1, which later code must test before indexing the axes array.
            humanSkeleton->m_Node[next].m_AxesId = mapped[size_t(i)] ? axes++ : -1;
            ++next;
        }
        s::SkeletonPose* humanPose = s::CreateSkeletonPose<math::trsX>(humanSkeleton, allocator);
        human = h::CreateHuman(humanSkeleton, humanPose, 0, uint32_t(axesCount), allocator);
        hd::Hand* hands[2] = {nullptr, nullptr};
        // A hand exists only if at least one of its finger bones matched a transform. Otherwise
        // the pointer stays null, and each later use tests it.
        if (mappedLeft > 0)
        {
            hands[0] = hd::CreateHand(allocator);
            human->m_LeftHand.Set(hands[0]);
        }
        if (mappedRight > 0)
        {
            hands[1] = hd::CreateHand(allocator);
            human->m_RightHand.Set(hands[1]);
        }
        human->m_HasLeftHand = hands[0] != nullptr;
        human->m_HasRightHand = hands[1] != nullptr;
        for (int32_t i = 0; i < count; ++i)
        {
            // Converts from main skeleton index to human skeleton index. The result is -1 for
            // nodes outside the human skeleton, but those carry no human bones, so -1 is never
            // stored by these loops.
            const int32_t node = FindNodeWithId(*humanSkeleton, skeleton->m_ID[i]);
            for (int32_t b : lists[0][size_t(i)])
                human->m_HumanBoneIndex[b] = node;
            for (int32_t side = 0; side < 2; ++side)
                if (hands[side] != nullptr)
                    for (int32_t b : lists[1 + side][size_t(i)])
                        hands[side]->m_HandBoneIndex[b] = node;
        }
        human->m_ArmTwist = description.m_ArmTwist;
        human->m_ForeArmTwist = description.m_ForeArmTwist;
        human->m_UpperLegTwist = description.m_UpperLegTwist;
        human->m_LegTwist = description.m_LegTwist;
        human->m_ArmStretch = description.m_ArmStretch;
        human->m_LegStretch = description.m_LegStretch;
        human->m_FeetSpacing = description.m_FeetSpacing;
        human->m_HasTDoF = description.m_HasTranslationDoF;

        s::SkeletonPose* humanGlobal = s::CreateSkeletonPose<math::trsX>(humanSkeleton, allocator);
        // Slot 0 gets identity rather than the global transform of the hips' parent. The other
        // slots take their transform from the main skeleton, where the lookup succeeds because
        // their ids were copied from it.
        humanGlobal->m_X[0] = math::trsIdentity();
        for (int32_t j = 1; j < humanCount; ++j)
            humanGlobal->m_X[j] = globalPose->m_X[FindNodeWithId(*skeleton, humanSkeleton->m_ID[j])];
        h::HumanAdjustMass(human);
        h::HumanSetupAxes(human, humanGlobal);
        h::HumanSetupCollider(human, humanGlobal);
        if (hands[0] != nullptr)
            hd::HandSetupAxes(hands[0], humanGlobal, humanSkeleton, true);
        if (hands[1] != nullptr)
            hd::HandSetupAxes(hands[1], humanGlobal, humanSkeleton, false);

        // Runs after the axes set-up so that the description's limits are the last values written.
        // Bones without a modified limit keep what they have.
        for (int32_t bone = 0; bone < kAllBones; ++bone)
        {
            const HumanBone* humanBone = FindHumanBone(description, HumanBoneName(bone));
            if (humanBone == nullptr || !humanBone->m_Limit.m_Modified)
                continue;
            int32_t node = -1;
            if (bone < kLeftFingers)
                node = human->m_HumanBoneIndex[bone];
            else if (bone < kRightFingers)
                node = hands[0] != nullptr ? hands[0]->m_HandBoneIndex[bone - kLeftFingers] : -1;
            else
                node = hands[1] != nullptr ? hands[1]->m_HandBoneIndex[bone - kRightFingers] : -1;
            // Skips bones that have no node, such as fingers of a hand that was not created, and
            // nodes without axes, whose -1 would index before the array.
            if (node < 0 || humanSkeleton->m_Node[node].m_AxesId < 0)
                continue;
            math::Axes& limitAxes = humanSkeleton->m_AxesArray[humanSkeleton->m_Node[node].m_AxesId];
            const HumanLimit& limit = humanBone->m_Limit;
            // The description holds degrees and the axes hold radians: a limit of 90 is stored as
            // about 1.5708.
            limitAxes.m_Limit.m_Min = math::float4(limit.m_Min.x * kDegreesToRadians, limit.m_Min.y * kDegreesToRadians,
                                                   limit.m_Min.z * kDegreesToRadians, 0.0f);
            limitAxes.m_Limit.m_Max = math::float4(limit.m_Max.x * kDegreesToRadians, limit.m_Max.y * kDegreesToRadians,
                                                   limit.m_Max.z * kDegreesToRadians, 0.0f);
        }
    }

    torvik::animation::AvatarConstant* constant = torvik::animation::CreateAvatarConstant(
        skeleton, bindPose, defaultPose, human, rootMotionSkeleton, rootMotionIndex, rootMotionX, allocator);
    // Copied into the allocator so that the array lives as long as the constant pointing to it.
    // These hashes cover the last path component only, whereas m_ID covers the whole path.
    auto* ids = static_cast<uint32_t*>(allocator.Allocate(uint32_t(count * sizeof(uint32_t)), alignof(uint32_t)));
    std::copy(nameIds.begin(), nameIds.end(), ids);
    constant->m_SkeletonNameIDCount = uint32_t(count);
    constant->m_SkeletonNameIDArray.Set(ids);
    if (rootMotionSkeleton != nullptr)
    {
        // The chain's own pose, one transform per chain node (the stored form expects it).
        s::SkeletonPose* chainPose = s::CreateSkeletonPose<math::trsX>(rootMotionSkeleton, allocator);
        // Takes local transforms from the bind pose, not the global ones. The chain's ids were
        // copied from the main skeleton, so the lookup finds a node.
        for (uint32_t c = 0; c < rootMotionSkeleton->m_Count; ++c)
            chainPose->m_X[c] = bindPose->m_X[FindNodeWithId(*skeleton, rootMotionSkeleton->m_ID[c])];
        constant->m_RootMotionSkeletonPose.Set(chainPose);
    }
    // The constant still points into the local allocator, which is destroyed on return, so this
    // call depends on SetAsset taking a copy.
    avatar.SetAsset(constant, tos);
    return std::string();
}
} // namespace AvatarBuilder
