/*
 * Lets scripts read and change a native LOD group through a wrapper. Instance methods resolve the
 * native group anew on each call, so none of them holds a pointer between calls. The level array
 * is translated as a whole: GetLODs builds script copies, and SetLODs checks and converts its
 * input before it hands anything to the group. The cross-fade duration belongs to the LOD group
 * manager and is therefore shared by the groups.
 */
#include "scripting-api/LODGroupRef.h"

#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
// NaN lands on 0 rather than passing both comparisons.
float Clamp01(float value)
{
    // Gives 1 for 1.7 and 0 for -0.2.
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}
} // namespace

LODGroupRef LODGroupRef::From(::LODGroup* group)
{
    return FaceOf<LODGroupRef>(group);
}

::LODGroup& LODGroupRef::Native() const
{
    // Raises when the wrapper has no live native object. The cast itself checks nothing and relies
    // on the wrapper belonging to an LOD group.
    return static_cast<::LODGroup&>(NativeObjectOrRaise(GetWrapper()));
}

Vector3 LODGroupRef::get_localReferencePoint() const
{
    const Vector3f& p = Native().GetLocalReferencePoint();
    return Vector3(p.x, p.y, p.z);
}
void LODGroupRef::set_localReferencePoint(const Vector3& value) const
{
    Native().SetLocalReferencePoint(Vector3f(value.x, value.y, value.z));
}
float LODGroupRef::get_size() const
{
    return Native().GetSize();
}
void LODGroupRef::set_size(float value) const
{
    Native().SetSize(value);
}
int LODGroupRef::get_lodCount() const
{
    return Native().GetLODCount();
}
LODFadeMode LODGroupRef::get_fadeMode() const
{
    // A plain numeric cast, as in the setter, so the enum's values must stay equal to the native
    // fade mode numbers.
    return static_cast<LODFadeMode>(Native().GetFadeMode());
}
void LODGroupRef::set_fadeMode(LODFadeMode value) const
{
    Native().SetFadeMode(static_cast<int>(value));
}
bool LODGroupRef::get_animateCrossFading() const
{
    return Native().GetAnimateCrossFading();
}
void LODGroupRef::set_animateCrossFading(bool value) const
{
    Native().SetAnimateCrossFading(value);
}
bool LODGroupRef::get_enabled() const
{
    return Native().GetEnabled();
}
void LODGroupRef::set_enabled(bool value) const
{
    Native().SetEnabled(value);
}
void LODGroupRef::RecalculateBounds() const
{
    CalculateLODGroupBoundingBox(Native());
}

std::vector<LOD> LODGroupRef::GetLODs() const
{
    const ::LODGroup& group = Native();
    std::vector<LOD> out;
    out.reserve(group.GetLODs().size());
    for (const ::LODGroup::LOD& level : group.GetLODs())
    {
        LOD lod;
        lod.screenRelativeTransitionHeight = level.screenRelativeHeight;
        lod.fadeTransitionWidth = level.fadeTransitionWidth;
        lod.renderers.reserve(level.renderers.size());
        for (const ::LODGroup::LODRenderer& entry : level.renderers)
            lod.renderers.push_back(RendererRef::From(entry.renderer));
        // Moving hands over the renderer vector instead of copying it; lod is not read again in
        // this pass.
        out.push_back(std::move(lod));
    }
    return out;
}

void LODGroupRef::SetLODs(const std::vector<LOD>& lods) const
{
    ::LODGroup& group = Native();
    size_t count = lods.size();
    // Clamping comes first, so with 10 levels the last two are neither checked nor converted.
    if (count > static_cast<size_t>(kMaximumLODLevels))
    {
        WarningString(
            Format("SetLODs: Attempting to set more then the maximum number of LODS (%i) clamping", kMaximumLODLevels)
                .c_str());
        count = kMaximumLODLevels;
    }
    // The new levels are built aside, and the group is not touched until SetLODArray. That is why
    // the early return below can leave its old levels intact.
    std::vector<::LODGroup::LOD> levels(count);
    for (size_t i = 0; i < count; ++i)
    {
        const LOD& in = lods[i];
        ::LODGroup::LOD& out = levels[i];
        out.screenRelativeHeight = Clamp01(in.screenRelativeTransitionHeight);
        // Compares clamped heights, and equality is refused too: 0.6 then 0.3 passes, but 1.5 then
        // 1.2 both become 1 and fail. After a height of 0 no further level can pass.
        if (i > 0 && out.screenRelativeHeight >= levels[i - 1].screenRelativeHeight)
        {
            ErrorString("SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a "
                        "higher detail LOD level.");
            return;
        }
        out.fadeTransitionWidth = Clamp01(in.fadeTransitionWidth);
        out.renderers.resize(in.renderers.size());
        for (size_t r = 0; r < in.renderers.size(); ++r)
        {
            // By instance ID: a null or destroyed renderer is ID 0.
            const RendererRef& renderer = in.renderers[r];
            out.renderers[r].renderer.SetInstanceID(renderer ? renderer.GetInstanceID() : 0);
        }
    }
    // The levels must be in place before the bounds are computed, since those come from the
    // levels' renderers.
    group.SetLODArray(levels);
    CalculateLODGroupBoundingBox(group);
}

void LODGroupRef::ForceLOD(int index) const
{
    ForceLODLevel(Native(), index);
}

float LODGroupRef::get_crossFadeAnimationDuration()
{
    return GetLODGroupManager().GetCrossFadeAnimationDuration();
}
void LODGroupRef::set_crossFadeAnimationDuration(float value)
{
    // NaN is not positive either.
    if (!(value > 0.0f))
        Scripting::RaiseArgumentException("Duration must be positive.");
    // Reached only with a value above 0, on the condition that raising leaves the function.
    GetLODGroupManager().SetCrossFadeAnimationDuration(value);
}

void LODGroupRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "LODGroup").Parent(EngineClass("Component"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
