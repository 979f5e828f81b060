#pragma once
// OffMeshLink: the script face of the off-mesh link, and OffMeshLinkData, what an agent knows of
// the link it is on or will reach next, in the engine's layout (flags as 32-bit integers).
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

class OffMeshLink;

namespace OrvaneEngine
{
enum class OffMeshLinkType : int
{
    LinkTypeManual = 0,
    LinkTypeDropDown = 1,
    LinkTypeJumpAcross = 2,
};

class OffMeshLinkRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;
    ::OffMeshLink& Native() const;

    bool get_activated() const;
    void set_activated(bool value) const;
    bool get_biDirectional() const;
    void set_biDirectional(bool value) const;
    bool get_autoUpdatePositions() const;
    void set_autoUpdatePositions(bool value) const;
    bool get_occupied() const;
    float get_costOverride() const;
    void set_costOverride(float value) const;
    // An index outside the 32-entry area table is refused with "Area index out of bounds": the
    // engine link stores any index and would carry it into its connection.
    int get_area() const;
    void set_area(int value) const;
    // The retired name of area.
    int get_navMeshLayer() const { return get_area(); }
    void set_navMeshLayer(int value) const { set_area(value); }
    TransformRef get_startTransform() const;
    void set_startTransform(const TransformRef& value) const;
    TransformRef get_endTransform() const;
    void set_endTransform(const TransformRef& value) const;
    void UpdatePositions() const;

    static void Register();
};
struct OffMeshLinkData
{
    int32_t m_Valid = 0;
    int32_t m_Activated = 0;
    int32_t m_InstanceID = 0;
    int32_t m_LinkType = 0;
    Vector3 m_StartPos;
    Vector3 m_EndPos;

    bool get_valid() const { return m_Valid != 0; }
    bool get_activated() const { return m_Activated != 0; }
    OffMeshLinkType get_linkType() const { return static_cast<OffMeshLinkType>(m_LinkType); }
    Vector3 get_startPos() const { return m_StartPos; }
    Vector3 get_endPos() const { return m_EndPos; }
    // The link component, or null for an automatic link or one destroyed since.
    OffMeshLinkRef get_offMeshLink() const { return GetOffMeshLinkInternal(m_InstanceID); }
    static OffMeshLinkRef GetOffMeshLinkInternal(int instanceID);
};

static_assert(std::is_standard_layout_v<OffMeshLinkData>);
static_assert(sizeof(OffMeshLinkData) == 40);
static_assert(offsetof(OffMeshLinkData, m_InstanceID) == 8 && offsetof(OffMeshLinkData, m_LinkType) == 12 &&
              offsetof(OffMeshLinkData, m_StartPos) == 16 && offsetof(OffMeshLinkData, m_EndPos) == 28);
} // namespace OrvaneEngine
