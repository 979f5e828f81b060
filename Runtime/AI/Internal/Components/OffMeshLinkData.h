#pragma once
// OffMeshLinkData: what an agent knows of an off-mesh connection it is on or will reach: whether
// the record is filled and the connection enabled, the link component that made it (instance ID,
// 0 for automatic links), its type and its two ends.
#include "Runtime/Math/Vector3.h"

class OffMeshLink;

struct OffMeshLinkData
{
    int valid = 0;
    int activated = 0;
    int instanceID = 0;
    int linkType = 0;
    Vector3f startPos = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f endPos = Vector3f(0.0f, 0.0f, 0.0f);

    // The link component named by the instance ID; null when the object is not one.
    OffMeshLink* GetOffMeshLink() const;
};
