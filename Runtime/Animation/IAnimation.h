#pragma once
// What the animation module offers other modules while it is present (GetIAnimation):
// custom property bindings per engine class. A binding turns an attribute name into a bound
// curve and reads and writes the bound value; the generic binding of the module calls it.
#include <cstdint>
#include <string>

class Matrix4x4f;
class Object;
class IAnimationBinding;
struct JobFence;

// What BindValue answers for a value bound as a boolean.
enum : int
{
    kBindFloatToBool = 100001,
};

namespace OrvaneEngine
{
namespace Animation
{
// The key of one animated property (GenericBinding.h).
struct GenericBinding;

struct BoundCurve
{
    void* targetPtr = nullptr;
    int bindType = 0; // see GenericBindType; 0 is unbound
    ::IAnimationBinding* customBinding = nullptr;
    ::Object* targetObject = nullptr;
    // What a custom binding resolved the curve's attribute to (a channel, a slot, a property).
    uint32_t attribute = 0;
};
} // namespace Animation
} // namespace OrvaneEngine

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const OrvaneEngine::Animation::BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const OrvaneEngine::Animation::BoundCurve& bound, int instanceID) const = 0;
    virtual int GetPPtrValue(const OrvaneEngine::Animation::BoundCurve& bound) const = 0;
    virtual bool GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                 OrvaneEngine::Animation::GenericBinding& binding) const = 0;
    virtual int BindValue(Object& target, const OrvaneEngine::Animation::GenericBinding& binding,
                          OrvaneEngine::Animation::BoundCurve& bound) const = 0;
    // Property paths of the editor; nothing to translate by default.
    virtual std::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const { return std::string(); }
    virtual std::string CurveAttributeToSerializedPath(const OrvaneEngine::Animation::BoundCurve&) const
    {
        return std::string();
    }
};

// What a skinned mesh asks of an animator's skeleton: for each of `count` bones (skeleton
// indices), its global pose (posesOnly) or its skinning matrix in the space of the skeleton
// bone `rootIndex`, bind pose included.
struct SkinMatricesRequest
{
    Object* animator = nullptr;
    const uint16_t* skeletonIndices = nullptr;
    int rootIndex = 0;
    int count = 0;
    const Matrix4x4f* bindPoses = nullptr;
    bool posesOnly = false;
    Matrix4x4f* out = nullptr;
};

class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // Null unregisters.
    virtual void RegisterIAnimationBinding(int classID, int customBindingType, IAnimationBinding* binding) = 0;

    // ---- Skeletons of animators (what skinned meshes read) ----
    // The skeleton index of each path hash; false when one is not in the animator's skeleton.
    virtual bool PathHashesToIndices(Object& animator, const uint32_t* hashes, int count, uint16_t* indices)
    {
        return false;
    }
    // Fills the request's output; false when the animator has no skeleton to read. Runs on a
    // job thread, after the animator's pose fence.
    virtual bool CalculateSkinMatrices(const SkinMatricesRequest& request) { return false; }
    // The fence writers of the animator's global-space skeleton pose complete; null when none.
    virtual JobFence* GetReadWriteGlobalSpaceSkeletonPoseFence(Object& animator) { return nullptr; }
};
