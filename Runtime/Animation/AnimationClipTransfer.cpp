// The stored form of a clip: its curve records, the rotation curves plain or compressed, the
// muscle clip read into the clip's own allocator, the generic bindings and the events, with the
// checked read's conversions of older data.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/clipmuscletransfer.h"
#include "Runtime/torvik/generic/stringtable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace
{
// Data written with this flag leaves out the compressed rotation curves of compressed clips.
constexpr TransferInstructionFlags kDropCompressedRotationCurves = 0x02000000;
constexpr TransferMetaFlags kNotEditable = TransferMetaFlags(16);
constexpr TransferMetaFlags kHidden = TransferMetaFlags(1);

// The stored muscle clip size is only a hint: in-memory records with 64-bit offsets take at
// most twice their stored bytes, so more than that (plus a block) is never reserved at once.
template<class TransferFunction>
uint32_t ReserveHint(TransferFunction& transfer, uint32_t storedSize)
{
    if constexpr (TransferFunction::IsReading() && requires { transfer.GetCachedReader(); })
    {
        const uint64_t limit = uint64_t(transfer.GetCachedReader().BytesLeftInRange()) * 2 + 4096;
        return uint32_t(std::min<uint64_t>(storedSize, limit));
    }
    else
        return storedSize;
}
} // namespace

template<class TransferFunction>
void AnimationClip::FloatCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
    transfer.Transfer(script, "script");
}

template<class TransferFunction>
void AnimationClip::PPtrCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
    transfer.Transfer(script, "script");
}

template<class TransferFunction>
void AnimationClipBindingConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(genericBindings, "genericBindings");
    transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
}

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    const bool dropCompressed = m_Compressed && (transfer.GetFlags() & kDropCompressedRotationCurves) != 0;
    if (!m_Compressed)
    {
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHidden);
        std::vector<CompressedAnimationCurve> none;
        transfer.Transfer(none, "m_CompressedRotationCurves", kHidden);
        return;
    }
    QuaternionCurves none;
    transfer.Transfer(none, "m_RotationCurves", kHidden);
    if (dropCompressed)
        return;
    std::vector<CompressedAnimationCurve> compressed;
    if (TransferFunction::IsWriting())
        CompressCurves(compressed);
    transfer.Transfer(compressed, "m_CompressedRotationCurves", kHidden);
    if (TransferFunction::IsReading() && transfer.DidReadLastProperty())
        DecompressCurves(compressed);
}

template<class TransferFunction>
void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    void* outerUserData = transfer.GetUserData();
    transfer.SetUserData(static_cast<torvik::memory::Allocator*>(&m_ClipAllocator));
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    if (m_MuscleClip == nullptr && (TransferFunction::IsReading() || TransferFunction::IsWriting()))
    {
        const uint32_t reserve = ReserveHint(transfer, m_MuscleClipSize);
        if (reserve != 0)
            m_ClipAllocator.Reserve(reserve);
        m_MuscleClip = torvik::animation::CreateDefaultClipMuscleConstant(m_ClipAllocator);
    }
    if (m_MuscleClip != nullptr)
        transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
    else
    {
        // The layout of a default record.
        torvik::memory::ChainedAllocator scratch(4096);
        transfer.SetUserData(static_cast<torvik::memory::Allocator*>(&scratch));
        if (torvik::animation::ClipMuscleConstant* standIn =
                torvik::animation::CreateDefaultClipMuscleConstant(scratch))
            transfer.Transfer(*standIn, "m_MuscleClip");
    }
    transfer.SetUserData(outerUserData);
}

void AnimationClip::ValidateLoadedMuscleClip()
{
    if (m_MuscleClip == nullptr || m_MuscleClipSize == 0)
        return;
    const char* fault = torvik::animation::FindClipMuscleFault(*m_MuscleClip);
    if (fault == nullptr)
        return;
    ErrorStringObject(Format("The muscle clip of AnimationClip '%s' is refused: %s.", GetName(), fault).c_str(),
                      GetInstanceID());
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Reset();
}

void AnimationClip::ConvertMotionCurvesToRoot()
{
    if (IsHumanMotion())
        return;
    static const char* const kMotionNames[] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x",
                                               "MotionQ.y", "MotionQ.z", "MotionQ.w"};
    for (FloatCurve& record : m_FloatCurves)
    {
        if (record.classID != 95)
            continue;
        for (const char* name : kMotionNames)
            if (record.attribute == name)
            {
                record.attribute = "Root" + record.attribute.substr(std::strlen("Motion"));
                break;
            }
    }
}

void AnimationClip::DeriveBindingsFromClipBinding()
{
    if (m_MuscleClip == nullptr)
        return;
    const torvik::animation::Clip* clip = m_MuscleClip->m_Clip.Get();
    const torvik::ValueArrayConstant* binding = clip != nullptr ? clip->m_Binding.Get() : nullptr;
    if (binding == nullptr || binding->m_Count == 0 || binding->m_ValueArray.IsNull())
        return;
    const uint32_t position = torvik::CRCKey(torvik::ePositionX);
    const uint32_t rotation = torvik::CRCKey(torvik::eQuaternionX);
    const uint32_t scale = torvik::CRCKey(torvik::eScaleX);
    for (uint32_t i = 0; i < binding->m_Count;)
    {
        const torvik::ValueConstant& value = binding->m_ValueArray[i];
        OrvaneEngine::Animation::GenericBinding derived;
        if (value.m_TypeID == position || value.m_TypeID == rotation || value.m_TypeID == scale)
        {
            derived.path = value.m_ID;
            derived.classID = 4;
            derived.attribute = value.m_TypeID == position ? 1 : value.m_TypeID == rotation ? 2 : 3;
            i += value.m_TypeID == rotation ? 4 : 3;
        }
        else
        {
            derived.path = 0;
            derived.attribute = value.m_ID;
            derived.classID = 95;
            i += 1;
        }
        m_ClipBindingConstant.genericBindings.push_back(derived);
    }
}

// The vector's streamed read, except that each curve's key array is placed in the clip's key
// blocks before the curve is read: the count that leads the record is looked at in place, and
// when it fits in what is left of the stream, room for that many keys is taken. The read then
// finds its array already of the stored size and fills it. A count that does not fit, or that
// lies across a block of the stream, is left to the curve's own read, which refuses or
// allocates as before.
template<class TransferFunction>
void AnimationClip::ReadFloatCurves(TransferFunction& transfer)
{
    using Keyframe = AnimationCurve::Keyframe;
    CachedReader& cache = transfer.GetCachedReader();
    int32_t count = 0;
    transfer.TransferBasicData(count);
    if (!cache.CheckCount(count, MinimumStreamedSize<FloatCurve>()))
        count = 0;
    // The old curves' keys may lie in the blocks: they go first.
    m_FloatCurves.clear();
    m_CurveKeyAllocator.Reset();
    m_FloatCurves.resize(size_t(count));
    for (FloatCurve& record : m_FloatCurves)
    {
        int32_t keys = 0;
        if (const unsigned char* stored = cache.PeekInBlock(sizeof(keys)))
        {
            std::memcpy(&keys, stored, sizeof(keys));
            if constexpr (TransferFunction::IsSwapping())
                SwapEndianBytes(keys);
        }
        const size_t left = cache.BytesLeftInRange();
        if (keys > 0 && left >= sizeof(keys) &&
            uint64_t(keys) <= (left - sizeof(keys)) / MinimumStreamedSize<Keyframe>() &&
            uint64_t(keys) * sizeof(Keyframe) <= UINT32_MAX)
        {
            auto* room = static_cast<Keyframe*>(
                m_CurveKeyAllocator.Allocate(uint32_t(size_t(keys) * sizeof(Keyframe)), alignof(Keyframe)));
            if constexpr (!std::is_trivially_default_constructible_v<Keyframe>)
                std::uninitialized_default_construct_n(room, size_t(keys));
            record.curve.GetKeys().assign_external(room, size_t(keys));
        }
        record.Transfer(transfer);
    }
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Transfer(m_Compressed, "m_Compressed", kNotEditable);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kNotEditable);
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_EulerCurves, "m_EulerCurves", kHidden);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHidden);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHidden);
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>> ||
                  std::is_same_v<TransferFunction, StreamedBinaryRead<true>>)
        ReadFloatCurves(transfer);
    else
        transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHidden);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kHidden);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    if (transfer.IsVersionSmallerOrEqual(5))
    {
        int animationType = 1;
        transfer.Transfer(animationType, "m_AnimationType");
        if (!transfer.DidReadLastProperty())
            animationType = 1;
        m_Legacy = animationType == 1;
    }
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        TransferMuscleClip(transfer);
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    if constexpr (TransferFunction::IsSafeBinaryRead())
        DeriveBindingsFromClipBinding();
    transfer.Transfer(m_Events, "m_Events", kHidden);
    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.IsVersionSmallerOrEqual(4))
            ConvertMotionCurvesToRoot();
        ValidateLoadedMuscleClip();
    }
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)

// Tools write float and object-reference curves outside a clip (the clip fixtures); an
// optimised build inlines the clip's own uses, so the writer's forms are emitted here.
template void AnimationClip::FloatCurve::Transfer(StreamedBinaryWrite<false>&);
template void AnimationClip::FloatCurve::Transfer(ProxyTransfer&);
template void AnimationClip::PPtrCurve::Transfer(StreamedBinaryWrite<false>&);
template void AnimationClip::PPtrCurve::Transfer(ProxyTransfer&);
