#pragma once
// Naming transforms by slash-separated paths of game-object names, and finding them by
// path or by name. Names compare byte for byte; a leading '/' starts at a root, a leading
// ".." is the parent.
#include "Runtime/Utilities/OrvaneStr.h"

#include <string>

class Transform;
namespace Orvane
{
class GameObject;
}

// Nested lookups deeper than this many steps give null.
constexpr int kMaxTransformPathRecursion = 2000;

Transform* FindRelativeTransformWithPath(Transform& transform, const char* path, bool activeOnly = false);
Transform* FindActiveTransformWithPath(const char* path);
Transform* FindActiveTransformWithPathImpl(const char* path, Orvane::GameObject& gameObject, bool rootOnly);
std::string CalculateTransformPath(const Transform& transform, const Transform* root);
void AppendTransformPath(OrvaneStr& path, const char* name);
Transform* FindTransformWithName(Transform* transform, const char* name);
