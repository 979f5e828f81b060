#pragma once
// LOD and LODGroupRef: the script face of a level-of-detail group. A level is a value holding
// its screen-relative transition height, its fade width and its renderers; the group takes a
// whole array of them at once and refuses an array whose heights do not decrease.
#include "scripting-api/ComponentRef.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/Vector3.h"

#include <vector>

class LODGroup;

namespace OrvaneEngine
{
struct LOD
{
    LOD() = default;
    // The fade width starts at 0.
    LOD(float screenRelativeHeight, std::vector<RendererRef> lodRenderers)
        : screenRelativeTransitionHeight(screenRelativeHeight), renderers(std::move(lodRenderers))
    {
    }
    float screenRelativeTransitionHeight = 0.0f;
    float fadeTransitionWidth = 0.0f;
    std::vector<RendererRef> renderers;
};

enum class LODFadeMode : int
{
    None = 0,
    CrossFade = 1,
    SpeedTree = 2,
};

class LODGroupRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    static LODGroupRef From(::LODGroup* group);
    ::LODGroup& Native() const;

    Vector3 get_localReferencePoint() const;
    void set_localReferencePoint(const Vector3& value) const;
    float get_size() const;
    void set_size(float value) const;
    int get_lodCount() const;
    LODFadeMode get_fadeMode() const;
    void set_fadeMode(LODFadeMode value) const;
    bool get_animateCrossFading() const;
    void set_animateCrossFading(bool value) const;
    bool get_enabled() const;
    void set_enabled(bool value) const;
    // The reference point and size from the bounds of every level's renderers.
    void RecalculateBounds() const;
    // New levels with new renderer arrays.
    std::vector<LOD> GetLODs() const;
    // More than 8 levels: a warning, and the first 8 are used. A height not below the previous
    // level's (after clamping to 0..1): an error, and the group keeps its levels. Heights and
    // fade widths are clamped to 0..1; a null or destroyed renderer is kept as none.
    void SetLODs(const std::vector<LOD>& lods) const;
    void SetLODS(const std::vector<LOD>& lods) const { SetLODs(lods); }
    // -1 ends the forcing.
    void ForceLOD(int index) const;

    static float get_crossFadeAnimationDuration();
    // Raises ArgumentException "Duration must be positive." for 0 or less.
    static void set_crossFadeAnimationDuration(float value);

    static void Register();
};
} // namespace OrvaneEngine
