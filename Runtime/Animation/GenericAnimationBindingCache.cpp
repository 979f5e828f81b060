#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TransformPath.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Utilities/CRC32.h"

#include <cmath>
#include <cstring>
#include <vector>

void GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int customBindingType,
                                                             IAnimationBinding* binding)
{
    const std::pair<int, int> key(classID, customBindingType);
    if (binding == nullptr)
        m_Bindings.erase(key);
    else
        m_Bindings[key] = binding;
}

IAnimationBinding* GenericAnimationBindingCache::FindCustomBinding(int classID, uint8_t* customBindingType) const
{
    const auto it = m_Bindings.lower_bound(std::pair<int, int>(classID, -0x7FFFFFFF - 1));
    if (it == m_Bindings.end() || it->first.first != classID)
        return nullptr;
    if (customBindingType != nullptr)
        *customBindingType = static_cast<uint8_t>(it->first.second);
    return it->second;
}

void GenericAnimationBindingCache::CreateGenericBinding(const char* path, int classID, MonoScript* script,
                                                        const char* attribute, bool isPPtrCurve,
                                                        GenericBinding& out) const
{
    out = GenericBinding();
    out.path = ComputeCRC32(path, std::strlen(path));
    out.attribute = ComputeCRC32(attribute, std::strlen(attribute));
    out.classID = classID;
    out.scriptInstanceID = script != nullptr ? script->GetInstanceID() : 0;
    out.isPPtrCurve = isPPtrCurve;
    uint8_t customType = 0;
    if (IAnimationBinding* custom = FindCustomBinding(classID, &customType))
    {
        out.customType = customType;
        custom->GenerateBinding(attribute, isPPtrCurve, out);
    }
}

namespace
{
// The transform below root (root included) whose path from root has the CRC-32 `pathHash`; the
// walk keeps its own stack, so a deep hierarchy costs memory, not call depth.
Transform* FindGenericBindingTransform(Transform& root, uint32_t pathHash)
{
    if (pathHash == ComputeCRC32("", 0))
        return &root;
    struct Step
    {
        Transform* transform;
        uint32_t running; // the running CRC of the transform's path, not yet completed
        int depth;
    };
    std::vector<Step> stack;
    for (int i = root.GetChildrenCount() - 1; i >= 0; --i)
        stack.push_back({&root.GetChild(i), CRCBegin(), 1});
    while (!stack.empty())
    {
        const Step step = stack.back();
        stack.pop_back();
        uint32_t running = step.running;
        if (step.depth > 1)
            running = CRCFeed(running, "/", 1);
        const char* name =
            step.transform->GetGameObjectPtr() != nullptr ? step.transform->GetGameObject().GetName() : "";
        running = CRCFeed(running, name, std::strlen(name));
        if (CRCDone(running) == pathHash)
            return step.transform;
        if (step.depth >= kMaxTransformPathRecursion)
            continue;
        for (int i = step.transform->GetChildrenCount() - 1; i >= 0; --i)
            stack.push_back({&step.transform->GetChild(i), running, step.depth + 1});
    }
    return nullptr;
}
} // namespace

int GenericAnimationBindingCache::BindGeneric(const GenericBinding& binding, Transform& root, BoundCurve& out) const
{
    out = BoundCurve();
    IAnimationBinding* custom = FindCustomBinding(binding.classID);
    if (custom == nullptr)
        return -1;
    Transform* transform = FindGenericBindingTransform(root, binding.path);
    if (transform == nullptr)
        return -1;
    MonoScript* script = dynamic_object_cast<MonoScript>(Object::IDToPointer(binding.scriptInstanceID));
    if (transform->GetGameObjectPtr() == nullptr)
        return -1;
    Orvane::Component* component = GetComponentWithScript(transform->GetGameObject(), binding.classID, script);
    if (component == nullptr)
        return -1;
    BoundCurve bound;
    bound.targetObject = component;
    bound.customBinding = custom;
    const int type = custom->BindValue(*component, binding, bound);
    if (type < 0)
        return -1;
    bound.targetType = type;
    out = bound;
    return type;
}

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    static GenericAnimationBindingCache s_Cache;
    return s_Cache;
}

void SetBoundCurveFloatValue(const BoundCurve& bound, float value)
{
    if (!std::isfinite(value))
        return;
    if (bound.customBinding != nullptr)
    {
        bound.customBinding->SetFloatValue(bound, value);
        return;
    }
    if (bound.targetPtr == nullptr)
        return;
    if (bound.targetType == kBindFloatToBool)
    {
        const uint8_t flag = value > 0.001f || value < -0.001f ? 1 : 0;
        std::memcpy(bound.targetPtr, &flag, 1);
        return;
    }
    std::memcpy(bound.targetPtr, &value, sizeof(float));
}

void BoundCurveValueAwakeGeneric(Object& target)
{
    target.AwakeFromLoad(kAnimationAwakeFromLoad);
}
