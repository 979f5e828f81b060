// Generic bindings come from stored clips: arbitrary records (any class ID, custom type,
// attribute and reference flag) are bound against the fixture hierarchy with every handler
// registered, then each bound curve is written (NaN, infinity, 0.5, a huge value, instance IDs)
// and read. A bound address must lie inside its component or script instance, a handler-served
// curve must carry its handler, and a bool byte only ever holds 0 or 1.
// Input: records of
//   a path byte (0-6 pick "", "body", "body/arm", "lamp", "scripted", "d", "d/d"; 7 and up: the
//   next four bytes as a raw hash),
//   a class byte (0-11 pick 1, 4, 23, 25, 95, 108, 114, 137, 212, 327, 9999, 65535; 12 and up:
//   the next two bytes),
//   an attribute (0xFF: the next four bytes as a raw hash; else a text ended by a zero byte),
//   a custom-type byte, used as given when the record's flags byte has bit 1 set (else the
//   cache's own key), and the flags byte (bit 0: a reference curve).
#include "FuzzBindingScene.h"
#include "FuzzRequire.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Transform.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace GenericBindingFuzz
{
using FuzzRequire::Require;

uint32_t GenericBindingFuzzWord(const uint8_t*& cursor, const uint8_t* end)
{
    uint32_t word = 0;
    for (int i = 0; i < 4 && cursor < end; ++i)
        word |= uint32_t(*cursor++) << (8 * i);
    return word;
}

void CheckGenericBound(const OrvaneEngine::Animation::BoundCurve& bound, int result, const FuzzBindingScene::Fixture& f)
{
    if (result == -1)
        return;
    const int type = bound.bindType;
    Require(type == 0 || (type >= 5 && type <= 7) || type == 9 || (type >= 20 && type <= 25));
    if (type >= 20)
        Require(bound.customBinding != nullptr && bound.targetObject != nullptr);
    if (type == 7)
        Require(bound.targetObject != nullptr && bound.targetObject->GetClassID() == 1);
    if (type != 5 && type != 6 && type != 9)
        return;
    const size_t width = type == 5 ? sizeof(float) : type == 6 ? 1 : sizeof(void*);
    const char* address = static_cast<const char*>(bound.targetPtr);
    const Object::RTTI* rtti = Object::ClassIDToRTTI(bound.targetObject->GetClassID());
    const char* object = reinterpret_cast<const char*>(bound.targetObject);
    const bool inObject = type != 9 && rtti != nullptr && address >= object && address + width <= object + rtti->size;
    const char* instance = reinterpret_cast<const char*>(bound.targetObject->GetCachedScriptingObject());
    const bool inScript =
        instance != nullptr && address >= instance && address + width <= instance + mono_class_instance_size(f.klass);
    Require(inObject || inScript);
}

void WriteGenericBound(const OrvaneEngine::Animation::BoundCurve& bound, int result, const FuzzBindingScene::Fixture& f)
{
    if (result == -1 || bound.bindType == 0)
        return;
    if (bound.bindType == 9 || (bound.customBinding != nullptr && result != kBindFloatToBool && result != 100002))
    {
        for (int id : {0, f.root->GetInstanceID(), f.behaviour->GetInstanceID(), 0x7FFFFFFF})
            OrvaneEngine::Animation::SetBoundCurveIntValue(bound, id);
        (void)OrvaneEngine::Animation::GetBoundCurveIntValue(bound);
        if (bound.bindType == 9)
            return;
    }
    for (float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.5f, 1e30f,
                        -std::numeric_limits<float>::infinity(), 1.0f})
    {
        OrvaneEngine::Animation::SetBoundCurveFloatValue(bound, value);
        const float read = OrvaneEngine::Animation::GetBoundCurveFloatValue(bound);
        if (bound.bindType == 6 || bound.bindType == 7)
            Require(read == 0.0f || read == 1.0f);
    }
    if (bound.bindType == 6)
        Require(*static_cast<const uint8_t*>(bound.targetPtr) <= 1);
}
} // namespace GenericBindingFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GenericBindingFuzz;
    FuzzBindingScene::Fixture& f = FuzzBindingScene::FixtureOnce();
    static const char* const kPaths[7] = {"", "body", "body/arm", "lamp", "scripted", "d", "d/d"};
    static const int kClasses[12] = {1, 4, 23, 25, 95, 108, 114, 137, 212, 327, 9999, 65535};
    OrvaneEngine::Animation::GenericAnimationBindingCache& cache =
        OrvaneEngine::Animation::GetGenericAnimationBindingCache();
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    for (int record = 0; cursor < end && record < 64; ++record)
    {
        const uint8_t pathSelector = *cursor++;
        std::string path = pathSelector < 7 ? kPaths[pathSelector] : std::string();
        uint32_t rawPath = pathSelector < 7 ? 0 : GenericBindingFuzzWord(cursor, end);
        int classID = 0;
        if (cursor < end)
        {
            const uint8_t classSelector = *cursor++;
            if (classSelector < 12)
                classID = kClasses[classSelector];
            else
                classID = int(GenericBindingFuzzWord(cursor, cursor + std::min<ptrdiff_t>(2, end - cursor)));
        }
        std::string attribute;
        bool rawAttribute = false;
        uint32_t rawAttributeHash = 0;
        if (cursor < end && *cursor == 0xFF)
        {
            ++cursor;
            rawAttribute = true;
            rawAttributeHash = GenericBindingFuzzWord(cursor, end);
        }
        else
        {
            const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(cursor, 0, size_t(end - cursor)));
            const uint8_t* stop = zero != nullptr ? zero : end;
            attribute.assign(reinterpret_cast<const char*>(cursor), size_t(stop - cursor));
            cursor = zero != nullptr ? zero + 1 : end;
        }
        const uint8_t customType = cursor < end ? *cursor++ : 0;
        const uint8_t flags = cursor < end ? *cursor++ : 0;
        const bool reference = (flags & 1) != 0;

        OrvaneEngine::Animation::GenericBinding binding;
        cache.CreateGenericBinding(path.c_str(), classID, classID == 114 ? f.script : nullptr, attribute.c_str(),
                                   reference, binding);
        Require(binding.customType < OrvaneEngine::Animation::GenericAnimationBindingCache::kCustomTypeCount);
        if (pathSelector >= 7)
            binding.path = rawPath;
        if (rawAttribute)
            binding.attribute = rawAttributeHash;
        if ((flags & 2) != 0)
            binding.customType = customType;
        // A stored flag byte may hold any value, not only the 0 and 1 the writer gives.
        if ((flags & 4) != 0)
            binding.isPPtrCurve = uint8_t(flags >> 3);
        OrvaneEngine::Animation::BoundCurve bound;
        const int result =
            reference ? cache.BindPPtrGeneric(binding, *f.root, bound) : cache.BindGeneric(binding, *f.root, bound);
        CheckGenericBound(bound, result, f);
        WriteGenericBound(bound, result, f);
    }
    return 0;
}
