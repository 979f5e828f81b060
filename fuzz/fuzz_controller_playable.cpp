// Scripts drive a controller playable with any values: a checked controller (two layers, the
// second synchronised, a trigger through an any-state transition and an entry selector) is
// stepped for 60 frames, each frame after one operation read from the input: parameters by id
// and by name (NaN and infinities among the values), layer weights, go-to requests with any
// layer, hash and times, and recorded memories read as blobs of either width and byte order.
// Every query afterwards must stay inside the memory.
// Input: operations, each an opcode byte and its arguments (see RunControllerPlayableOperation).
#include "FuzzObjectReads.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/controllertransfer.h"
#include "Runtime/torvik/generic/crc32.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace ControllerPlayableFuzz
{
using FuzzRequire::Require;

// The asset is built on the first call by the static's initialiser and is never deleted. Each
// later call returns the same object, so all inputs in a run share one controller and its four
// clips.
AnimatorController& ControllerPlayableFuzzAsset()
{
    static AnimatorController* asset = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(nullptr);
        auto* made = static_cast<AnimatorController*>(
            Object::Produce(AnimatorController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        // The constant is built in the asset's own allocator, not a local one, because it is still
        // used long after this lambda returns.
        made->SetController(torvik_testing::SampleController(made->GetAllocator()), 0);
        for (const char* name : {"idle", "walk", "run", "jump"})
        {
            auto* clip = static_cast<AnimationClip*>(
                Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
            clip->SetName(name);
            made->EditAnimationClips().push_back(PPtr<AnimationClip>(clip));
        }
        // Awakening comes last, once both the controller and its clip list are in place.
        made->AwakeFromLoad(kDefaultAwakeFromLoad);
        return made;
    }();
    return *asset;
}

// A forward cursor over the input, which it does not own. Reads past the end give zeros instead of
// failing, so an operation cut short still runs, with zero for the arguments it lacks.
class ControllerPlayableInput
{
public:
    ControllerPlayableInput(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Empty() const { return m_At >= m_Size; }
    size_t Left() const { return m_Size - m_At; }
    uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    // Builds the value low byte first whatever the host's order: bytes 01 02 00 00 give 0x0201,
    // which is 513.
    uint32_t Word()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= uint32_t(Byte()) << (8 * i);
        return w;
    }
    // Copies the bits unchanged, so every float pattern can come out, NaN, infinities and
    // denormals included. Bytes 00 00 80 3F give 1.0.
    float Float()
    {
        const uint32_t w = Word();
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
    // A parameter or state id: mostly one the controller has, else any hash.
    uint32_t Id()
    {
        static const uint32_t kKnown[] = {torvik_testing::kSampleSpeedID,
                                          torvik_testing::kSampleJumpID,
                                          torvik_testing::kSampleMirrorID,
                                          torvik_testing::kSampleXID,
                                          torvik_testing::kSampleYID,
                                          10,
                                          111,
                                          212,
                                          300,
                                          0};
        const uint8_t pick = Byte();
        // Picks 0 to 199 choose from the table, 20 picks for each entry: 57 gives index 7, which
        // is 212. Picks 200 to 255 read four more bytes as a free id.
        return pick < 200 ? kKnown[pick % 10] : Word();
    }
    // Unlike Byte, this does no bounds check: the caller must first limit count to Left(), or m_At
    // passes m_Size and Left() wraps round to a huge value.
    const uint8_t* Take(size_t count)
    {
        const uint8_t* at = m_Data + m_At;
        m_At += count;
        return at;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// 0 float, 1 integer, 2 bool, 3 trigger set or reset, 4 float by name, 5 layer weight,
// 6 go-to (normalised or fixed time), 7 recorder data: selector (bit 0 swapped, bit 1 64-bit),
// 16-bit length, the blob.
void RunControllerPlayableOperation(AnimatorControllerPlayable& playable, ControllerPlayableInput& in)
{
    // The low three bits choose the operation, and bit 3 chooses the variant in cases 3 and 6:
    // opcode 3 sets a trigger, 11 resets one.
    const uint8_t op = in.Byte();
    switch (op % 8)
    {
    case 0:
    {
        const int id = int(in.Id());
        playable.ValidateParameterID(playable.SetFloat(id, in.Float()), id);
        break;
    }
    case 1:
        playable.SetInteger(int(in.Id()), int(in.Word()));
        break;
    case 2:
        playable.SetBool(int(in.Id()), (in.Byte() & 1) != 0);
        break;
    case 3:
        if (op & 8)
            playable.ResetTrigger(int(in.Id()));
        else
            playable.SetTrigger(int(in.Id()));
        break;
    case 4:
    {
        // The length is 0 to 15, so a byte of 37 gives five characters, and an empty name is
        // possible too.
        std::string name(in.Byte() % 16, 'a');
        for (char& c : name)
            c = char(in.Byte());
        const int id = int(torvik::crc32(name.c_str()));
        playable.ValidateParameterString(playable.SetFloat(id, in.Float()), name);
        break;
    }
    case 5:
        // The signed remainder gives layers -3 to 3, so negative layers and ones past the
        // controller's two are tried as well: byte 0xFF gives -1, byte 6 gives 2.
        playable.SetLayerWeight(int(int8_t(in.Byte())) % 4, in.Float());
        break;
    case 6:
    {
        const int layer = int(int8_t(in.Byte())) % 4;
        const int hash = int(in.Id());
        // Separate declarators are evaluated left to right, so the input holds time, duration and
        // offset in that order.
        const float time = in.Float(), duration = in.Float(), offset = in.Float();
        if (op & 8)
            playable.GotoStateInFixedTime(layer, hash, time, duration, offset);
        else
            playable.GotoState(layer, hash, time, duration, offset);
        break;
    }
    case 7:
    {
        const uint8_t selector = in.Byte();
        size_t length = size_t(in.Byte()) | (size_t(in.Byte()) << 8);
        // The stated length can be up to 65535. Cutting it to what is left keeps Take inside the
        // input: 500 stated with 120 left reads 120.
        length = std::min(length, in.Left());
        const uint8_t* blob = in.Take(length);
        torvik::memory::ChainedAllocator read(1024);
        torvik::animation::ControllerMemory* memory =
            torvik::animation::ReadControllerMemoryBlob(blob, length, (selector & 2) != 0, (selector & 1) != 0, read);
        if (memory != nullptr)
            playable.SetRecorderData(*memory);
        // Bit 2 of the selector asks for playback even when the blob was refused, so playback is
        // also prepared without new recorder data.
        if (selector & 4)
            playable.PrepareForPlayback();
        break;
    }
    }
}

// Asks about one layer beyond each end as well: with two layers the loop runs over -1, 0, 1 and 2.
void QueryControllerPlayable(AnimatorControllerPlayable& playable)
{
    for (int layer = -1; layer <= playable.GetLayerCount(); ++layer)
    {
        AnimatorStateInfo state;
        for (StateInfoIndex which : {kCurrentState, kNextState, kInterruptedState})
            if (playable.GetAnimatorStateInfo(layer, which, state))
                Require(state.m_FullPathHash != 0 || state.m_ShortNameHash == 0);
        AnimatorTransitionInfo transition;
        playable.GetAnimatorTransitionInfo(layer, transition);
        dynamic_array<AnimatorClipInfo> clips;
        playable.GetAnimatorClipInfo(layer, false, clips);
        playable.GetAnimatorClipInfo(layer, true, clips);
        for (const AnimatorClipInfo& clip : clips)
            Require(clip.m_Weight == clip.m_Weight);
        playable.GetLayerWeight(layer);
    }
}
} // namespace ControllerPlayableFuzz

// Builds the shared asset before the first input, so that its cost does not fall on that input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace ControllerPlayableFuzz;
    ControllerPlayableFuzzAsset();
    return 0;
}

// Each input gets a new playable over the shared asset, so parameters and layer state start
// afresh.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ControllerPlayableFuzz;
    AnimatorController& asset = ControllerPlayableFuzzAsset();
    torvik::memory::TorvikAllocator heap(kMemAnimation);
    auto* playable = AnimationPlayable::Create<AnimatorControllerPlayable>(heap);
    playable->SetAnimatorController(&asset);
    Require(playable->IsInitialized());
    ControllerPlayableInput in(data, size);
    FrameData frame;
    // The steps repeat every four frames and include a frame with no time passing. One round adds
    // 0.55 seconds, so 60 frames cover 8.25.
    static const double kSteps[] = {0.0, 1.0 / 60.0, 1.0 / 30.0, 0.5};
    for (int step = 0; step < 60; ++step)
    {
        // At most one operation runs per frame. When the input is used up the remaining frames
        // still play, so an empty input gives 60 undisturbed frames.
        if (!in.Empty())
            RunControllerPlayableOperation(*playable, in);
        // The old time must be saved before the new step is added, or the frame would span no
        // time.
        frame.m_LastTime = frame.m_Time;
        frame.m_Time += kSteps[step % 4];
        playable->PrepareFrame(frame, nullptr, step % 16 == 15);
        // Queries run after frames 9, 19 and so on to 59, so the last one sees the final state.
        if (step % 10 == 9)
            QueryControllerPlayable(*playable);
    }
    // The playable goes back to the heap it was created from, while that heap is still in scope.
    playable->DestroyRecursive(heap);
    return 0;
}
