#pragma once
// The key of one animated property, as each clip's binding table stores it (24 bytes: path,
// attribute, script reference, class ID, custom type, object-reference flag), and the tests the
// clip's statistics make of bindings.
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>

class MonoScript;

namespace OrvaneEngine
{
namespace Animation
{
struct GenericBinding
{
    uint32_t path = 0;         // CRC-32 of the path below the animated root; 0 is the root
    uint32_t attribute = 0;    // CRC-32 of the property path, a muscle index, or a transform channel
    PPtr<::MonoScript> script; // the script class of a script binding (class 114)
    uint16_t classID = 0;
    uint8_t customType = 0; // the handler's index; a transform Euler rotation: 10 + its order
    uint8_t isPPtrCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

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
