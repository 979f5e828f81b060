/*
 * Brings a pose into the shape the pose handler needs before its muscle buffer is passed on as a
 * bare pointer.
 */
#include "scripting-api/Animation/HumanPose.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/Animation/HumanTrait.h"

namespace OrvaneEngine
{
void HumanPose::Init()
{
    const int count = HumanTrait::get_MuscleCount();
    if (muscles.has_value())
    {
        if (muscles->size() != size_t(count))
            throw System::ArgumentException(
                "Bad array size for HumanPose.muscles. Size must equal HumanTrait.MuscleCount");
        // An array of the right length keeps its values, and the rotation stays as the caller set
        // it.
        return;
    }
    muscles.emplace(size_t(count), 0.0f);
    if (bodyRotation.x == 0.0f && bodyRotation.y == 0.0f && bodyRotation.z == 0.0f && bodyRotation.w == 0.0f)
        bodyRotation.w = 1.0f;
}
} // namespace OrvaneEngine
