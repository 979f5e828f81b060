#pragma once
// The transforms a device moved on behalf of head or eye tracking, with the local position
// and rotation each had before, so a reset puts every one of them back.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <map>

class Transform;

class VRInput
{
public:
    struct ReferenceTransform
    {
        Vector3f localPosition;
        Quaternionf localRotation;
    };
    enum
    {
        kNodeCount = 4
    };

    // Every remembered transform that still exists gets its pose back; the map is emptied and
    // the node poses become zero and identity.
    void ResetAllReferenceTransforms();

    std::map<PPtr<Transform>, ReferenceTransform> m_ReferenceTransforms;
    Vector3f m_NodePositions[kNodeCount];
    Quaternionf m_NodeRotations[kNodeCount];
};
