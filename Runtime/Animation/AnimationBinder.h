#pragma once
// Curve binding of the legacy animation: a clip names each value by path, class, attribute and
// script (a CurveID); the curve IDs of many clips are gathered into one lookup that gives every
// distinct value a dense index, each index is bound to a target (a transform field, the active
// flag, a blend-shape weight, a material property, a field found through the type tree, or a
// value of the generic binding cache), and evaluated floats are written into the targets.
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <sparsehash/dense_hash_map>

class MonoScript;
class Object;
class Transform;
class TypeTree;

// One curve's identity. The strings belong to the clip's curve record.
struct CurveID
{
    const char* path = "";
    int classID = 0;
    const char* attribute = "";
    MonoScript* script = nullptr;
    uint32_t hash = 0; // 0: not computed yet

    CurveID() = default;
    CurveID(const char* p, int c, const char* a, MonoScript* s, uint32_t h)
        : path(p), classID(c), attribute(a), script(s), hash(h)
    {
    }

    // The ELF hash of path XOR 4 XOR that of attribute; below 2 (the lookup's reserved keys) it
    // becomes 2.
    void CalculateHash();

    bool operator==(const CurveID& o) const
    {
        return hash == o.hash && classID == o.classID && script == o.script && std::strcmp(path, o.path) == 0 &&
               std::strcmp(attribute, o.attribute) == 0;
    }
};

// The ELF string hash, bytes taken as signed.
uint32_t ElfHash(const char* text);

// The stored hash is the map's hash.
struct CurveIDHasher
{
    size_t operator()(const CurveID& id) const { return id.hash; }
};
using CurveIDLookup = google::dense_hash_map<CurveID, unsigned, CurveIDHasher>;

// One bound target, indexed by the lookup's values.
struct BoundCurveDeprecated
{
    int targetInstanceID = 0;
    void* targetPtr = nullptr; // material kinds: the material slot (see MaterialSlot)
    uint32_t targetType = 0;
    uint32_t stateMask = 0;
    Object* targetObject = nullptr;
    OrvaneEngine::Animation::BoundCurve genericBoundCurve;

    int MaterialSlot() const { return static_cast<int>(reinterpret_cast<intptr_t>(targetPtr)); }
};
using BoundCurves = dynamic_array<BoundCurveDeprecated>;

class AnimationBinder
{
public:
    // The low four bits of a target type.
    enum : uint32_t
    {
        kUnbound = 0,
        kBindTransformPosition = 1,
        kBindTransformRotation = 2,
        kBindTransformScale = 3,
        kBindTransformEuler = 4,
        kBindFloat = 5,
        kBindBool = 6,
        kBindBlendShape = 7,
        kBindGameObjectActive = 8,
        kBindGeneric = 9,
        kBindMaterialPPtr = 10,
        kBindSpritePPtr = 11,
        kBindMaterialFloat = 12,
        kBindMaterialColor = 13,
        kBindMaterialScaleAndOffset = 14,
        kBindTypeMask = 0xF,
    };
    // Bits of the affected-transform mask.
    enum : int
    {
        kAffectsPosition = 1,
        kAffectsRotation = 2,
        kAffectsScale = 8,
    };

    AnimationBinder();
    ~AnimationBinder();
    AnimationBinder(const AnimationBinder&) = delete;
    AnimationBinder& operator=(const AnimationBinder&) = delete;

    static void InitCurveIDLookup(CurveIDLookup& lookup);
    // The index stored for the ID: a new one (the count before the insert) or the existing one.
    static unsigned InsertCurveIDIntoLookup(CurveIDLookup& lookup, const CurveID& id);

    // For one curve: steps 3 to 5 of BindCurves, without marks or mask.
    bool BindCurve(const CurveID& id, BoundCurveDeprecated& bound, Transform& root);
    void BindCurves(const CurveIDLookup& lookup, Transform& root, BoundCurves& bound, std::vector<Transform*>& roots,
                    int& affectedMask);
    // Unbound records keep their place with kind 0; every consumer skips them.
    static void RemoveUnboundCurves(CurveIDLookup& lookup, BoundCurves& bound);

    bool CalculateTargetPtr(int classID, Object* target, const char* attribute, void** address, uint32_t* type);

    // A non-transform target; false for a material slot the renderer lacks. Non-finite values are
    // not written (the target keeps its last value).
    static bool SetFloatValue(const BoundCurveDeprecated& bound, float value);
    static void SetValueAwakeGeneric(const BoundCurveDeprecated& bound);

    size_t GetCachedTypeTreeCountForTests() const { return m_TypeTrees.size(); }
    void ClearForTests();

private:
    bool CalculateTypeTreeTarget(int classID, Object& target, const char* attribute, void** address, uint32_t* type);

    std::map<int, std::unique_ptr<TypeTree>> m_TypeTrees;
};

bool BindGenericFloatCurve(const CurveID& id, Object*& targetObject, Transform& transform, void** address,
                           uint32_t* type, OrvaneEngine::Animation::BoundCurve& generic);
void ClearTransformTemporaryFlag(Transform& transform);
void CalculateTransformRoots(Transform& transform, std::vector<Transform*>& roots);

AnimationBinder& GetAnimationBinder();
