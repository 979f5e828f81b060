/*
 * Resolves slash-separated paths to transforms and builds such paths from the hierarchy. A
 * relative search consumes one segment per call and recurses on the rest, while a path with a
 * leading slash goes to the global search, which matches the first segment against the manager's
 * game objects and hands the remainder back to the relative search. Both directions share one
 * recursion counter, so its limit covers the whole mutual recursion.
 */
#include "Runtime/Graphics/TransformPath.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"

#include <cstring>
#include <vector>

namespace
{
int s_RecursionCount = 0;

// Ties the count to scope, so every early return in the search restores it.
struct RecursionGuard
{
    RecursionGuard() { ++s_RecursionCount; }
    ~RecursionGuard() { --s_RecursionCount; }
};

size_t SegmentLength(const char* path)
{
    const char* slash = std::strchr(path, '/');
    return slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
}

bool NameMatches(const char* name, const char* segment, size_t length)
{
    // The segment is not terminated at its end, so the lengths must agree first; "Arm" then cannot
    // match "Armature", and memcmp stays inside both strings.
    return std::strlen(name) == length && std::memcmp(name, segment, length) == 0;
}

const char* TransformName(const Transform& transform)
{
    return transform.GetGameObjectPtr() != nullptr ? transform.GetGameObject().GetName() : "";
}
} // namespace

Transform* FindRelativeTransformWithPath(Transform& transform, const char* path, bool activeOnly)
{
    RecursionGuard guard;
    if (s_RecursionCount > kMaxTransformPathRecursion)
        return nullptr;
    // Also ends a path with a trailing slash: "Arm/" leaves an empty rest, which yields Arm
    // itself.
    if (path[0] == 0)
        return &transform;

    // Only ".." as a whole segment climbs; a name such as "..x" falls through to the child search.
    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == 0)
            return transform.GetParent();
        if (path[2] == '/')
        {
            if (transform.GetParent() == nullptr)
                return nullptr;
            return FindRelativeTransformWithPath(*transform.GetParent(), path + 3, false);
        }
    }
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);

    const size_t length = SegmentLength(path);
    const bool last = path[length] == 0;
    const char* rest = last ? path + length : path + length + 1;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        // The filter covers this level only, since deeper calls pass false: for a global "A/B/C",
        // B must be active but C need not be.
        if (activeOnly && (child.GetGameObjectPtr() == nullptr || !child.GetGameObject().IsActive()))
            continue;
        if (!NameMatches(TransformName(child), path, length))
            continue;
        if (last)
            return &child;
        // A failed branch does not end the search: with two children named "Arm", the second is
        // tried when the first lacks the rest.
        if (Transform* found = FindRelativeTransformWithPath(child, rest, false))
            return found;
    }
    return nullptr;
}

Transform* FindActiveTransformWithPathImpl(const char* path, Orvane::GameObject& gameObject, bool rootOnly)
{
    const size_t length = SegmentLength(path);
    if (!NameMatches(gameObject.GetName(), path, length))
        return nullptr;
    Transform* transform = gameObject.QueryComponentTransform();
    if (transform == nullptr || (rootOnly && transform->GetParent() != nullptr))
        return nullptr;
    const char* rest = path[length] == 0 ? path + length : path + length + 1;
    if (rest[0] == 0)
        return transform;
    return FindRelativeTransformWithPath(*transform, rest, true);
}

Transform* FindActiveTransformWithPath(const char* path)
{
    const bool rootOnly = path[0] == '/';
    if (rootOnly)
        ++path;
    if (path[0] == 0)
        return nullptr;
    Orvane::GameObjectManager& manager = Orvane::GetGameObjectManager();
    // Tagged objects come first, so a match there wins over one in the active list.
    for (Orvane::GameObjectManager::GameObjectList* list : {&manager.m_TaggedNodes, &manager.m_ActiveNodes})
    {
        for (ListNode<Orvane::GameObject>* node = list->begin(); node != list->end(); node = node->GetNext())
        {
            if (Transform* found = FindActiveTransformWithPathImpl(path, *node->GetData(), rootOnly))
                return found;
        }
    }
    return nullptr;
}

std::string CalculateTransformPath(const Transform& transform, const Transform* root)
{
    std::vector<const Transform*> chain;
    // The root is left out, so for root/A/B the result is "A/B", and it is empty when both
    // transforms are the same.
    for (const Transform* t = &transform; t != nullptr && t != root; t = t->GetParent())
        chain.push_back(t);
    // A root that is not an ancestor: the path runs from the topmost ancestor.
    std::string path;
    for (size_t i = chain.size(); i > 0; --i)
    {
        if (!path.empty())
            path += '/';
        path += TransformName(*chain[i - 1]);
    }
    return path;
}

void AppendTransformPath(OrvaneStr& path, const char* name)
{
    // No slash goes before the first name, as a leading one would turn the path into a global
    // search.
    if (path.empty())
    {
        path = name;
        return;
    }
    path += '/';
    path += name;
}

Transform* FindTransformWithName(Transform* transform, const char* name)
{
    if (transform == nullptr)
        return nullptr;
    // Depth-first, parent before children, inactive objects included; the name is compared whole,
    // so a slash does not separate segments here.
    if (std::strcmp(TransformName(*transform), name) == 0)
        return transform;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (Transform* found = FindTransformWithName(&transform->GetChild(i), name))
            return found;
    }
    return nullptr;
}
