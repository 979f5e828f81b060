#pragma once
// The script faces of the occlusion components: an area's box (stored as it is given) and a
// portal's open state (which the renderer scene takes once the portal has its gate).
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Vector3.h"

class OcclusionArea;
class OcclusionPortal;

namespace OrvaneEngine
{
class OcclusionAreaRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::OcclusionArea& Native() const;

    Vector3 get_center() const;
    void set_center(const Vector3& value) const;
    Vector3 get_size() const;
    void set_size(const Vector3& value) const;

    static void Register();
};

class OcclusionPortalRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::OcclusionPortal& Native() const;

    bool get_open() const;
    void set_open(bool value) const;

    static void Register();
};
} // namespace OrvaneEngine
