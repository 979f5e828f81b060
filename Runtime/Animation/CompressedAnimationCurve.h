#pragma once
// The packed form of a clip's rotation curve: key times in hundredths of a second as
// differences, one 32-bit packed quaternion per key value, and the slopes at 6 bits over one
// shared range (the out-slopes only when some differ from the in-slopes).
#include "Runtime/Graphics/Mesh/PackedBitVector.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"

#include <string>

// A rotation curve of a clip (AnimationClip::QuaternionCurve): the animated transform's path,
// its keys and the identity hash the curve binding caches (0 until computed; not stored).
struct QuaternionCurve
{
    std::string path;
    AnimationCurveQuat curve;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

class CompressedAnimationCurve
{
public:
    DECLARE_SERIALIZE_NO_PPTR(CompressedAnimationCurve)

    void CompressQuatCurve(const QuaternionCurve& source);
    // Rebuilds keys, wrap modes and path. Data whose values or slopes hold fewer items than its
    // times need (or whose bytes do not hold their items) is refused with an error, and the
    // curve comes back without keys.
    bool DecompressQuatCurve(QuaternionCurve& out) const;

    // Times below 0 are not kept: a curve that starts before 0 comes back shifted to start at 0.
    void CompressTimeKeys(const AnimationCurveQuat& curve);
    bool DecompressTimeKeys(AnimationCurveQuat& curve) const;

    std::string m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int m_PreInfinity = 0;
    int m_PostInfinity = 0;
};

template<class TransferFunction>
void CompressedAnimationCurve::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Path);
    transfer.Align();
    TRANSFER(m_Times);
    TRANSFER(m_Values);
    TRANSFER(m_Slopes);
    TRANSFER(m_PreInfinity);
    TRANSFER(m_PostInfinity);
}
