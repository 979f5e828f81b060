/*
 * Puts the tracked reference transforms back to their saved local poses, then forgets them and
 * zeroes the node poses.
 */
#include "Runtime/VR/VRInput.h"

#include "Runtime/Graphics/Transform.h"

void VRInput::ResetAllReferenceTransforms()
{
    for (auto& [reference, pose] : m_ReferenceTransforms)
    {
        Transform* transform = reference;
        // The transform may be gone; its entry is skipped.
        if (transform == nullptr)
            continue;
        transform->SetLocalPosition(pose.localPosition);
        transform->SetLocalRotation(pose.localRotation);
    }
    m_ReferenceTransforms.clear();
    for (int i = 0; i < kNodeCount; ++i)
    {
        m_NodePositions[i] = Vector3f::zero;
        m_NodeRotations[i] = Quaternionf();
    }
}
