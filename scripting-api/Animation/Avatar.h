#pragma once
// The avatar asset as scripts see it: whether it is valid and human, and the humanoid queries
// and adjustments of its human skeleton.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

class Avatar;

namespace OrvaneEngine
{
class Avatar : public Object
{
public:
    // The wrapper of a native avatar (null for null).
    static Avatar* From(::Avatar* native);
    ::Avatar& Native() const;

    bool get_isValid() const;
    // Valid, with a human whose skeleton is not empty.
    bool get_isHuman() const;
    // Degrees: the limits of the muscle's axis of its bone; the other axes keep theirs.
    void SetMuscleMinMax(int muscleId, float min, float max) const;
    void SetParameter(int parameterId, float value) const;
    float GetAxisLength(int humanId) const;
    Quaternion GetPreRotation(int humanId) const;
    Quaternion GetPostRotation(int humanId) const;
    Quaternion GetZYPostQ(int humanId, const Quaternion& parentQ, const Quaternion& q) const;
    Quaternion GetZYRoll(int humanId, const Vector3& uvw) const;
    Vector3 GetLimitSign(int humanId) const;

    static void Register();

private:
    // The internal calls' out-parameter forms.
    void GetPreRotationInto(int humanId, Quaternion& out) const { out = GetPreRotation(humanId); }
    void GetPostRotationInto(int humanId, Quaternion& out) const { out = GetPostRotation(humanId); }
    void GetZYPostQInto(int humanId, const Quaternion& parentQ, const Quaternion& q, Quaternion& out) const
    {
        out = GetZYPostQ(humanId, parentQ, q);
    }
    void GetZYRollInto(int humanId, const Vector3& uvw, Quaternion& out) const { out = GetZYRoll(humanId, uvw); }
    void GetLimitSignInto(int humanId, Vector3& out) const { out = GetLimitSign(humanId); }
};
} // namespace OrvaneEngine
