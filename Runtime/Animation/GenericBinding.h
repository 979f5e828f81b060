#pragma once
// The stored form of a generic binding (24 bytes: path, attribute, script reference, class ID,
// custom type, object-reference flag) and the tests the clip's statistics make of bindings.
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/PPtr.h"

namespace OrvaneEngine
{
namespace Animation
{
template<class TransferFunction>
void GenericBinding::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(path, "path");
    transfer.Transfer(attribute, "attribute");
    PPtr<::Object> script = PPtr<::Object>::FromInstanceID(scriptInstanceID);
    transfer.Transfer(script, "script");
    scriptInstanceID = script.GetInstanceID();
    uint16_t storedClassID = uint16_t(classID);
    transfer.Transfer(storedClassID, "classID");
    classID = storedClassID;
    transfer.Transfer(customType, "customType");
    uint8_t objectReference = isPPtrCurve ? 1 : 0;
    transfer.Transfer(objectReference, "isPPtrCurve");
    isPPtrCurve = objectReference != 0;
}

// The custom type of a muscle channel, which no handler serves.
inline constexpr uint8_t kBindMuscle = 8;
// Transform (4) and RectTransform (224).
inline bool IsTransformType(int classID)
{
    return classID == 4 || classID == 224;
}
// An Animator (95) binding resolved to a muscle channel.
inline bool IsMuscleBinding(const GenericBinding& binding)
{
    return binding.classID == 95 && binding.customType == kBindMuscle;
}
} // namespace Animation
} // namespace OrvaneEngine
