// The skeleton side of skinned meshes whose animator's transform hierarchy was optimised away:
// bone indices by path hash, and skin matrices from the animator's global-space pose.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/TorvikAnimation.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cmath>

namespace animatorskin
{
// The column-major 4×4 form of an affine transform (fourth row 0, 0, 0, 1).
inline void AffineToMatrix(const math::affineX& x, Matrix4x4f& out)
{
    float* m = out.m_Data;
    for (int column = 0; column < 3; ++column)
    {
        x.m[column].store(m + column * 4);
        m[column * 4 + 3] = 0.0f;
    }
    x.t.store(m + 12);
    m[15] = 1.0f;
}

// The inverse of the root's transform without its scale: its normalised axes (the identity
// when the axes are degenerate) transposed, and the translation brought back through them.
Matrix4x4f RigidInverse(const math::affineX& root)
{
    float c[3][4], t[4];
    for (int i = 0; i < 3; ++i)
        root.m[i].store(c[i]);
    root.t.store(t);
    const float det = c[0][0] * (c[1][1] * c[2][2] - c[2][1] * c[1][2]) -
                      c[1][0] * (c[0][1] * c[2][2] - c[2][1] * c[0][2]) +
                      c[2][0] * (c[0][1] * c[1][2] - c[1][1] * c[0][2]);
    float r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // r[column][row]
    if (std::fabs(det) >= 1e-6f)
    {
        for (int i = 0; i < 3; ++i)
        {
            const float length = std::sqrt(c[i][0] * c[i][0] + c[i][1] * c[i][1] + c[i][2] * c[i][2]);
            for (int k = 0; k < 3; ++k)
                r[i][k] = c[i][k] / length;
        }
    }
    Matrix4x4f inverse;
    float* m = inverse.m_Data;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            m[row + column * 4] = r[row][column];
        m[row + 12] = -(r[row][0] * t[0] + r[row][1] * t[1] + r[row][2] * t[2]);
        m[3 + row * 4] = 0.0f;
    }
    m[15] = 1.0f;
    return inverse;
}

// a·b over column-major 4×4 matrices whose fourth rows are 0, 0, 0, 1.
inline void MultiplyAffine(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    const float* x = a.m_Data;
    const float* y = b.m_Data;
    float* m = out.m_Data;
    for (int column = 0; column < 4; ++column)
    {
        const float* bc = y + column * 4;
        for (int row = 0; row < 3; ++row)
            m[row + column * 4] = x[row] * bc[0] + x[row + 4] * bc[1] + x[row + 8] * bc[2] + x[row + 12] * bc[3];
        m[3 + column * 4] = column == 3 ? 1.0f : 0.0f;
    }
}

Animator* AnimatorOf(Object* object)
{
    return object != nullptr ? dynamic_object_cast<Animator>(object) : nullptr;
}
} // namespace animatorskin

bool TorvikAnimation::PathHashesToIndices(Object& animatorObject, const uint32_t* hashes, int count,
                                          uint16_t* indices)
{
    Animator* animator = animatorskin::AnimatorOf(&animatorObject);
    if (animator == nullptr || animator->GetHasTransformHierarchy())
        return false;
    Avatar* avatar = animator->GetAvatar();
    const torvik::animation::AvatarConstant* constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return false;
    if (count == 0)
        return true;
    const torvik::skeleton::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    for (int i = 0; i < count; ++i)
    {
        int node = -1;
        for (uint32_t n = 0; n < skeleton.m_Count; ++n)
        {
            if (skeleton.m_ID[n] == hashes[i])
            {
                node = int(n);
                break;
            }
        }
        // Indices travel as 16 bits: a node past that range cannot be named.
        if (node < 0 || node > 0xFFFF)
        {
            ErrorStringObject(Format("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the "
                                     "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                                     "SkinnedMeshRenderer.",
                                     avatar != nullptr ? avatar->GetName() : "NULL")
                                  .c_str(),
                              avatar != nullptr ? avatar->GetInstanceID() : 0);
            return false;
        }
        indices[i] = uint16_t(node);
    }
    return true;
}

bool TorvikAnimation::CalculateSkinMatrices(const SkinMatricesRequest& request)
{
    Animator* animator = animatorskin::AnimatorOf(request.animator);
    if (animator == nullptr || request.out == nullptr || request.count <= 0 || request.skeletonIndices == nullptr)
        return false;
    torvik::skeleton::SkeletonPoseAffine* toFree = nullptr;
    const torvik::skeleton::SkeletonPoseAffine* pose = animator->GetGlobalSpaceSkeletonPose(toFree);
    if (pose == nullptr)
    {
        ErrorString("no animated pose. thread failure.");
        for (int i = 0; i < request.count; ++i)
            request.out[i].SetIdentity();
        return false;
    }
    // Indices past the pose (a skeleton changed since they were looked up) leave the renderer
    // its last matrices.
    bool inRange = request.rootIndex >= 0 && uint32_t(request.rootIndex) < pose->m_Count;
    for (int i = 0; inRange && i < request.count; ++i)
        inRange = request.skeletonIndices[i] < pose->m_Count;
    if (!inRange)
    {
        Animator::FreeGlobalSpaceSkeletonPose(toFree);
        return false;
    }
    if (request.posesOnly)
    {
        for (int i = 0; i < request.count; ++i)
            animatorskin::AffineToMatrix(pose->m_X[request.skeletonIndices[i]], request.out[i]);
    }
    else
    {
        const Matrix4x4f rootInverse = animatorskin::RigidInverse(pose->m_X[request.rootIndex]);
        Matrix4x4f global, rooted;
        for (int i = 0; i < request.count; ++i)
        {
            animatorskin::AffineToMatrix(pose->m_X[request.skeletonIndices[i]], global);
            if (request.bindPoses != nullptr)
            {
                animatorskin::MultiplyAffine(rootInverse, global, rooted);
                animatorskin::MultiplyAffine(rooted, request.bindPoses[i], request.out[i]);
            }
            else
                animatorskin::MultiplyAffine(rootInverse, global, request.out[i]);
        }
    }
    Animator::FreeGlobalSpaceSkeletonPose(toFree);
    return true;
}

JobFence* TorvikAnimation::GetReadWriteGlobalSpaceSkeletonPoseFence(Object& animatorObject)
{
    Animator* animator = animatorskin::AnimatorOf(&animatorObject);
    return animator != nullptr ? &animator->GetJobFence() : nullptr;
}
