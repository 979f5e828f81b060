// Curve paths, class IDs and attributes come from stored clips: arbitrary triples are bound against
// a fixture hierarchy (a renderer with two materials, a skinned mesh with blend shapes, a light, a
// script with a float and a bool field, a chain 3,000 levels deep), one by one and through the
// lookup, and NaN, infinity and 1e30 are written into every bound target. A bound address must lie
// inside its target object or script instance, a material slot is never negative, and no
// non-finite value reaches a field.
// Input: records of a class byte (0-7 pick 1, 4, 21, 108, 114, 137, 23, 25; 8 and up: the next two
// bytes as a signed class ID), then the path and the attribute, each ended by a zero byte.
#include "FuzzBindingScene.h"
#include "FuzzRequire.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Testing/BindingScene.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace CurveBindingFuzz
{
using FuzzRequire::Require;
using CurveBindingFixture = FuzzBindingScene::Fixture;
using CurveBindingScript = FuzzBindingScene::Script;

CurveBindingFixture& CurveBindingFixtureOnce()
{
    return FuzzBindingScene::FixtureOnce();
}

// A bound address lies inside what it names.
void CheckCurveBinding(const BoundCurveDeprecated& bound, const CurveBindingFixture& f)
{
    const uint32_t kind = bound.targetType & AnimationBinder::kBindTypeMask;
    Require(kind <= AnimationBinder::kBindMaterialScaleAndOffset);
    if (kind == AnimationBinder::kUnbound)
        return;
    Require(bound.targetObject != nullptr);
    switch (kind)
    {
    case AnimationBinder::kBindMaterialFloat:
    case AnimationBinder::kBindMaterialColor:
    case AnimationBinder::kBindMaterialScaleAndOffset:
        Require(bound.MaterialSlot() >= 0);
        break;
    case AnimationBinder::kBindFloat:
    case AnimationBinder::kBindBool:
    case AnimationBinder::kBindMaterialPPtr:
    case AnimationBinder::kBindSpritePPtr:
    {
        const size_t width = kind == AnimationBinder::kBindFloat ? sizeof(float) : 1;
        const char* address = static_cast<const char*>(bound.targetPtr);
        const Object::RTTI* rtti = Object::ClassIDToRTTI(bound.targetObject->GetClassID());
        const char* object = reinterpret_cast<const char*>(bound.targetObject);
        const bool inObject = rtti != nullptr && address >= object && address + width <= object + rtti->size;
        const char* instance = reinterpret_cast<const char*>(bound.targetObject->GetCachedScriptingObject());
        const bool inScript = instance != nullptr && address >= instance &&
                              address + width <= instance + mono_class_instance_size(f.klass);
        Require(inObject || inScript);
        break;
    }
    default:
        break;
    }
}

void WriteCurveBindingEdgeValues(const BoundCurveDeprecated& bound)
{
    const uint32_t kind = bound.targetType & AnimationBinder::kBindTypeMask;
    if (kind == AnimationBinder::kUnbound ||
        (kind >= AnimationBinder::kBindTransformPosition && kind <= AnimationBinder::kBindTransformEuler) ||
        kind == AnimationBinder::kBindMaterialPPtr || kind == AnimationBinder::kBindSpritePPtr)
        return;
    for (float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f})
        if (AnimationBinder::SetFloatValue(bound, value))
            AnimationBinder::SetValueAwakeGeneric(bound);
}

const char* ReadCurveBindingText(const uint8_t*& cursor, const uint8_t* end, std::vector<std::string>& texts)
{
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(cursor, 0, size_t(end - cursor)));
    const uint8_t* stop = zero != nullptr ? zero : end;
    texts.emplace_back(reinterpret_cast<const char*>(cursor), size_t(stop - cursor));
    cursor = zero != nullptr ? zero + 1 : end;
    return texts.back().c_str();
}
} // namespace CurveBindingFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CurveBindingFuzz;
    CurveBindingFixture& f = CurveBindingFixtureOnce();
    static const int kClasses[8] = {1, 4, 21, 108, 114, 137, 23, 25};
    struct Record
    {
        size_t path, attribute;
        int classID;
    };
    std::vector<std::string> texts;
    texts.reserve(size + 2); // the curve IDs point into these strings
    std::vector<Record> records;
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    while (cursor < end && records.size() < 64)
    {
        const uint8_t selector = *cursor++;
        int classID = 0;
        if (selector < 8)
            classID = kClasses[selector];
        else if (end - cursor >= 2)
        {
            classID = int16_t(uint16_t(cursor[0] | (cursor[1] << 8)));
            cursor += 2;
        }
        ReadCurveBindingText(cursor, end, texts);
        ReadCurveBindingText(cursor, end, texts);
        records.push_back({texts.size() - 2, texts.size() - 1, classID});
    }

    AnimationBinder& binder = GetAnimationBinder();
    CurveIDLookup lookup;
    AnimationBinder::InitCurveIDLookup(lookup);
    for (const Record& r : records)
    {
        MonoScript* script = r.classID == 114 ? f.script : nullptr;
        CurveID id(texts[r.path].c_str(), r.classID, texts[r.attribute].c_str(), script, 0);
        BoundCurveDeprecated bound;
        binder.BindCurve(id, bound, *f.root);
        CheckCurveBinding(bound, f);
        WriteCurveBindingEdgeValues(bound);
        id.CalculateHash();
        Require(id.hash >= 2);
        const unsigned index = AnimationBinder::InsertCurveIDIntoLookup(lookup, id);
        Require(index < lookup.size());
    }
    BoundCurves bound;
    std::vector<Transform*> roots;
    int mask = 0;
    binder.BindCurves(lookup, *f.root, bound, roots, mask);
    AnimationBinder::RemoveUnboundCurves(lookup, bound);
    Require(bound.size() == lookup.size());
    Require((mask & ~(1 | 2 | 8)) == 0);
    for (const BoundCurveDeprecated& record : bound)
    {
        CheckCurveBinding(record, f);
        WriteCurveBindingEdgeValues(record);
    }
    const CurveBindingScript& probe = *static_cast<CurveBindingScript*>(f.behaviour->GetInstance());
    Require(std::isfinite(probe.speed));
    return 0;
}
