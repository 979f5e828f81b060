// A 10-layer, 200-state controller constant read through the streamed reader against a hand
// loop that reads the same fields with the same cached reader into the same records (memcpy of
// the bytes as the floor); Avatar::SetAsset of a humanoid against a streamed write plus one
// memcpy of its output; Avatar::GetZYPostQ against the same steps in Eigen's quaternions.
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/animation/avatartransfer.h"
#include "Runtime/torvik/animation/controllertransfer.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace
{
namespace a = torvik::animation;
namespace sm = torvik::statemachine;
using Bytes = dynamic_array<uint8_t>;

// Times reading a controller, setting and writing an avatar, and one bone rotation, each against a
// plainer counterpart. The controller rows share one byte image from ControllerBytes, and both
// readers build a new record graph in an allocator that lives for one pass. The avatar and
// rotation rows share the object from Humanoid, whose constructor calls this function before it
// produces the avatar. HandReader repeats by hand the field order that the records' own transfers
// define, so a change to a serialized field has to be made in both places.
void StartAssetBenchOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
                       InitializeObjectModel(nullptr);
                   });
}

// Gives the transfer a root object with one named field. On reading, record must already point to
// a constructed record, because Transfer dereferences it; neither pointer is owned.
template<class T>
struct StoredBenchRecord
{
    static const char* GetTypeString() { return "StoredBenchRecord"; }
    T* record = nullptr;
    torvik::memory::Allocator* allocator = nullptr;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Set before the record is transferred, so the allocator is in place when the nested
        // arrays need memory.
        transfer.SetUserData(allocator);
        transfer.Transfer(*record, "m_Record");
    }
};

template<class T>
Bytes WriteBenchValue(T& value)
{
    Bytes bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    writer.Transfer(value, "Base");
    // The cache is completed before bytes is returned, so that the result holds everything written
    // through it.
    cache.CompleteWriting();
    return bytes;
}

// Ten machines of twenty states, each state with two conditioned transitions and a one-leaf tree.
const Bytes& ControllerBytes()
{
    // The lambda runs on the first call only. The rows call this function ahead of their timed
    // loops, so building and writing the controller is not measured.
    static const Bytes bytes = []
    {
        static torvik::memory::ChainedAllocator blob(1 << 16);
        torvik_testing::StateMachineBuilder machines(blob);
        std::vector<sm::StateMachineConstant*> list;
        std::vector<torvik_testing::LayerSpec> layers;
        for (uint32_t m = 0; m < 10; ++m)
        {
            std::vector<sm::StateConstant*> states;
            for (uint32_t s = 0; s < 20; ++s)
            {
                torvik_testing::TransitionSpec next, back;
                // The states form a ring: state 0 leads to 1 and 19, state 19 to 0 and 18. Adding
                // 19 stands for subtracting 1, since 0u - 1 would wrap to 4294967295, which is 15
                // modulo 20.
                next.destination = (s + 1) % 20;
                // 21 is the ID of the bool value declared with the controller below; the two
                // transitions of a state test it with opposite modes.
                next.conditions = {{sm::kConditionModeIf, 21, 0.0f}};
                back.destination = (s + 19) % 20;
                back.conditions = {{sm::kConditionModeIfNot, 21, 0.0f}};
                states.push_back(
                    machines.State({next, back}, {a::CreateBlendTreeConstant(s % 4, blob)}, 100 + s, 200 + s, 300 + s));
            }
            list.push_back(sm::CreateStateMachineConstant(states.data(), 20, 0, nullptr, 0, nullptr, 0, 1, blob));
            layers.push_back({m, 0, 1.0f, false});
        }
        a::ControllerConstant* constant = torvik_testing::ControllerBuilder(blob).Controller(
            list, layers, {{21, torvik::kBoolType, 0.0f}, {22, torvik::kFloatType, 0.5f}});
        StoredBenchRecord<a::ControllerConstant> stored{constant, &blob};
        return WriteBenchValue(stored);
    }();
    return bytes;
}

// ---- The hand loop: the same fields in the same order, read with the same cached reader ----

struct HandReader
{
    CachedReader& cache;
    torvik::memory::ChainedAllocator& allocator;

    uint32_t U32()
    {
        uint32_t v;
        cache.Read(v);
        return v;
    }
    template<class T>
    T* Make()
    {
        return new (allocator.Allocate(sizeof(T), alignof(T))) T();
    }
    template<class T>
    T* Array(uint32_t count)
    {
        // An empty array is a null pointer and takes no memory. Otherwise the memory is raw:
        // Pointers constructs its slots and Values overwrites the elements.
        return count == 0 ? nullptr : static_cast<T*>(allocator.Allocate(count * sizeof(T), alignof(T)));
    }
    template<class T, class F>
    void Pointers(OffsetPtr<OffsetPtr<T>>& data, uint32_t& count, F readOne)
    {
        // The stream holds a count and then the records themselves, not pointers. The slot array
        // is allocated whole before the first record, and the records follow as they are read.
        count = U32();
        OffsetPtr<T>* slots = Array<OffsetPtr<T>>(count);
        data.Set(slots);
        for (uint32_t i = 0; i < count; ++i)
        {
            // The slot is raw memory, so it has to be constructed before Set is called on it.
            new (&slots[i]) OffsetPtr<T>();
            T* record = Make<T>();
            slots[i].Set(record);
            // The callback must stop exactly at the end of its record, as the next element starts
            // there. Nested arrays are read inside this call.
            readOne(*record);
        }
    }
    template<class T>
    void Values(OffsetPtr<T>& data, uint32_t& count)
    {
        count = U32();
        T* values = Array<T>(count);
        // One block read serves the whole array, which holds only while an element has the same
        // bytes in the stream as in memory. Four floats, for example, are a single read of 16
        // bytes.
        if (count != 0)
            cache.Read(values, count * sizeof(T));
        data.Set(values);
    }
    // Needed after reads that can end off a 4-byte boundary, such as flags; otherwise the next U32
    // would start inside the padding.
    void Align() { cache.Align4Read(); }

    // Reads the struct as one block, so its members must stay in stream order with no padding
    // between them.
    void Condition(sm::ConditionConstant& c) { cache.Read(&c, sizeof(c)); }
    void Transition(sm::TransitionConstant& t)
    {
        Pointers(t.m_ConditionConstantArray, t.m_ConditionConstantCount,
                 [this](sm::ConditionConstant& c) { Condition(c); });
        // Fills seven consecutive 4-byte members, 28 bytes, starting at m_DestinationState.
        // Reordering the members or adding one among them means changing this read.
        cache.Read(&t.m_DestinationState, 7 * 4);
        cache.Read(t.m_HasExitTime);
        cache.Read(t.m_HasFixedDuration);
        Align();
        t.m_InterruptionSource = U32();
        cache.Read(t.m_OrderedInterruption);
        cache.Read(t.m_CanTransitionToSelf);
        Align();
    }
    void Node(a::BlendTreeNodeConstant& n)
    {
        n.m_BlendType = U32();
        n.m_BlendEventID = U32();
        n.m_BlendEventYID = U32();
        Values(n.m_ChildIndices, n.m_ChildCount);
        // The three blend data records have no count or presence mark in front of them, so they
        // are made and read for every node, even when their arrays are empty.
        auto* one = Make<a::Blend1dDataConstant>();
        Values(one->m_ChildThresholdArray, one->m_ChildCount);
        n.m_Blend1dData.Set(one);
        auto* two = Make<a::Blend2dDataConstant>();
        Values(two->m_ChildPositionArray, two->m_ChildCount);
        Values(two->m_ChildMagnitudeArray, two->m_ChildMagnitudeCount);
        Values(two->m_ChildPairVectorArray, two->m_ChildPairVectorCount);
        Values(two->m_ChildPairAvgMagInvArray, two->m_ChildPairAvgMagInvCount);
        // Only the count is consumed. Lists behind a nonzero count would be taken for the fields
        // that follow.
        two->m_ChildNeighborListCount = U32(); // empty in this controller
        n.m_Blend2dData.Set(two);
        auto* direct = Make<a::BlendDirectDataConstant>();
        Values(direct->m_ChildBlendEventIDArray, direct->m_ChildBlendEventIDCount);
        cache.Read(direct->m_NormalizedBlendValues);
        Align();
        n.m_BlendDirectData.Set(direct);
        n.m_ClipID = U32();
        // Eight bytes cover m_Duration and the 4 bytes after it in the struct.
        cache.Read(&n.m_Duration, 8);
        cache.Read(n.m_Mirror);
        Align();
    }
    void State(sm::StateConstant& s)
    {
        Pointers(s.m_TransitionConstantArray, s.m_TransitionConstantCount,
                 [this](sm::TransitionConstant& t) { Transition(t); });
        Values(s.m_BlendTreeConstantIndexArray, s.m_BlendTreeConstantIndexCount);
        // Trees and their nodes are both counted arrays, so all nodes of one tree are read before
        // the next tree begins.
        Pointers(s.m_BlendTreeConstantArray, s.m_BlendTreeConstantCount,
                 [this](a::BlendTreeConstant& tree)
                 { Pointers(tree.m_NodeArray, tree.m_NodeCount, [this](a::BlendTreeNodeConstant& n) { Node(n); }); });
        cache.Read(&s.m_NameID, 9 * 4);
        // Takes the 4 bytes that start at m_IKOnFeet in one read, which leaves the cursor aligned
        // without a call to Align.
        cache.Read(&s.m_IKOnFeet, 4);
    }
    void Machine(sm::StateMachineConstant& m)
    {
        Pointers(m.m_StateConstantArray, m.m_StateConstantCount, [this](sm::StateConstant& s) { State(s); });
        Pointers(m.m_AnyStateTransitionConstantArray, m.m_AnyStateTransitionConstantCount,
                 [this](sm::TransitionConstant& t) { Transition(t); });
        m.m_SelectorStateConstantCount = U32(); // none in this controller
        m.m_DefaultState = U32();
        m.m_MotionSetCount = U32();
    }
    void Layer(a::LayerConstant& l)
    {
        // Five consecutive 4-byte members, 20 bytes, from m_StateMachineIndex on; the mask's count
        // comes right after them.
        cache.Read(&l.m_StateMachineIndex, 5 * 4);
        auto* mask = Make<a::SkeletonMask>();
        Values(mask->m_Data, mask->m_Count);
        l.m_SkeletonMask.Set(mask);
        l.m_Binding = U32();
        l.m_LayerBlendingMode = U32();
        cache.Read(l.m_DefaultWeight);
        cache.Read(l.m_IKPass);
        cache.Read(l.m_SyncedLayerAffectsTiming);
        Align();
    }
    void Controller(a::ControllerConstant& c)
    {
        Pointers(c.m_LayerArray, c.m_LayerCount, [this](a::LayerConstant& l) { Layer(l); });
        Pointers(c.m_StateMachineArray, c.m_StateMachineCount, [this](sm::StateMachineConstant& m) { Machine(m); });
        auto* layout = Make<torvik::ValueArrayConstant>();
        Values(layout->m_ValueArray, layout->m_Count);
        c.m_Values.Set(layout);
        auto* values = Make<torvik::ValueArray>();
        Values(values->m_BoolValues, values->m_BoolCount);
        // A bool array can end anywhere within a 4-byte word, for instance one byte in after a
        // single value, so the padding is skipped before the next count.
        Align();
        Values(values->m_IntValues, values->m_IntCount);
        Values(values->m_FloatValues, values->m_FloatCount);
        Values(values->m_PositionValues, values->m_PositionCount);
        Values(values->m_QuaternionValues, values->m_QuaternionCount);
        Values(values->m_ScaleValues, values->m_ScaleCount);
        c.m_DefaultValues.Set(values);
    }
};

void BM_ReadController(benchmark::State& state)
{
    const Bytes& bytes = ControllerBytes();
    for (auto _ : state)
    {
        // Made anew in each pass, so its setup and release are part of the time here and in the
        // hand loop alike, and memory does not pile up over the passes.
        torvik::memory::ChainedAllocator allocator(4096);
        auto* constant = new (allocator.Allocate(sizeof(a::ControllerConstant), 8)) a::ControllerConstant();
        StoredBenchRecord<a::ControllerConstant> stored{constant, &allocator};
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<false> reader(0);
        reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
        reader.Transfer(stored, "Base");
        reader.GetCachedReader().End();
        benchmark::DoNotOptimize(constant->m_StateMachineArray.Get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadController);

void BM_HandLoopController(benchmark::State& state)
{
    const Bytes& bytes = ControllerBytes();
    for (auto _ : state)
    {
        torvik::memory::ChainedAllocator allocator(4096);
        auto* constant = new (allocator.Allocate(sizeof(a::ControllerConstant), 8)) a::ControllerConstant();
        MemoryCacheReader cacher(bytes);
        // Only the cached reader inside is used, but building the whole StreamedBinaryRead keeps
        // the setup cost equal to that of BM_ReadController.
        StreamedBinaryRead<false> reader(0);
        CachedReader& cache = reader.GetCachedReader();
        cache.InitRead(cacher, 0, bytes.size());
        HandReader hand{cache, allocator};
        hand.Controller(*constant);
        cache.End();
        benchmark::DoNotOptimize(constant->m_StateMachineArray.Get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_HandLoopController);

void BM_MemcpyControllerBytes(benchmark::State& state)
{
    const Bytes& bytes = ControllerBytes();
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_MemcpyControllerBytes);

// ---- The avatar ----

struct HumanoidAvatar
{
    // The rig, a member, exists before this body runs. The human is built first because the avatar
    // constant takes it, and SetAsset comes last because it needs both the constant and the
    // produced object.
    HumanoidAvatar()
    {
        StartAssetBenchOnce();
        human = torvik_testing::BuildHumanForRig(rig);
        constant = a::CreateAvatarConstant(rig.skeleton, rig.localPose, rig.localPose, human, nullptr, -1,
                                           math::trsIdentity(), rig.blob);
        avatar = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        avatar->SetAsset(constant, tos);
    }
    torvik_testing::HumanoidRig rig;
    torvik::human::Human* human = nullptr;
    a::AvatarConstant* constant = nullptr;
    TOSVector tos;
    Avatar* avatar = nullptr;
};

HumanoidAvatar& Humanoid()
{
    // Never deleted, so no destructor runs at exit. BM_AvatarSetAsset sets the same constant
    // again, so the avatar fits the other rows in whatever order they run.
    static HumanoidAvatar* made = new HumanoidAvatar();
    return *made;
}

struct StoredBenchAvatar
{
    static const char* GetTypeString() { return "StoredBenchAvatar"; }
    a::AvatarConstant* constant;
    torvik::memory::Allocator* allocator;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetUserData(allocator);
        transfer.Transfer(*constant, "m_Avatar");
    }
};

void BM_AvatarSetAsset(benchmark::State& state)
{
    HumanoidAvatar& h = Humanoid();
    for (auto _ : state)
    {
        // The avatar already has an asset from its constructor or the pass before, so this times a
        // replacement and not a first set.
        h.avatar->SetAsset(h.constant, h.tos);
        benchmark::DoNotOptimize(h.avatar->GetAsset());
    }
    state.counters["nodes"] = double(h.rig.skeleton->m_Count);
}
BENCHMARK(BM_AvatarSetAsset);

void BM_AvatarWriteAndCopy(benchmark::State& state)
{
    HumanoidAvatar& h = Humanoid();
    std::vector<uint8_t> copy;
    for (auto _ : state)
    {
        StoredBenchAvatar stored{h.constant, &h.rig.blob};
        const Bytes bytes = WriteBenchValue(stored);
        // Allocates in the first pass only, as later passes ask for the same size; the byte array
        // inside WriteBenchValue grows from empty every time.
        copy.resize(bytes.size());
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AvatarWriteAndCopy);

// ---- The post rotation ----

void BM_GetZYPostQ(benchmark::State& state)
{
    HumanoidAvatar& h = Humanoid();
    const Quaternionf parent(0.1f, 0.2f, -0.1f, 0.97f), q(-0.2f, 0.3f, 0.1f, 0.92f);
    int32_t bone = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(h.avatar->GetZYPostQ(bone, parent, q));
        // Cycles through bones 1 to 18 and back to 1, so bone 0 is not measured. BM_EigenZYPostQ
        // steps the same way.
        bone = bone == 18 ? 1 : bone + 1;
    }
}
BENCHMARK(BM_GetZYPostQ);

void BM_EigenZYPostQ(benchmark::State& state)
{
    HumanoidAvatar& h = Humanoid();
    // Eigen's constructor takes w first, so these are the x, y, z, w values of BM_GetZYPostQ in
    // another order. They are normalized because the conjugates below serve as inverses, which
    // holds for unit quaternions only.
    const Eigen::Quaternionf parent = Eigen::Quaternionf(0.97f, 0.1f, 0.2f, -0.1f).normalized();
    const Eigen::Quaternionf q = Eigen::Quaternionf(0.92f, -0.2f, 0.3f, 0.1f).normalized();
    const torvik::skeleton::Skeleton& skeleton = *h.avatar->GetAsset()->m_Human->m_Skeleton;
    int32_t bone = 1;
    for (auto _ : state)
    {
        // The same lookups and steps.
        const int32_t node = HumanTrait::GetBoneId(*h.avatar, bone);
        // Two lookups, from node to axes ID to axes. Both indices are used as they come, so each
        // of the bones 1 to 18 must have a node with axes in this rig.
        const math::Axes& axes = skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId];
        float pre[4], post[4], min[4], max[4], sgn[4];
        axes.m_PreQ.store(pre);
        axes.m_PostQ.store(post);
        axes.m_Limit.m_Min.store(min);
        axes.m_Limit.m_Max.store(max);
        axes.m_Sgn.store(sgn);
        const Eigen::Quaternionf preQ(pre[3], pre[0], pre[1], pre[2]), postQ(post[3], post[0], post[1], post[2]);
        // Takes the rotation relative to the parent and moves it into the frame of the bone's
        // axes, with preQ undone on the left and postQ applied on the right.
        const Eigen::Quaternionf inAxes =
            (preQ.conjugate() * (parent.conjugate() * q).normalized() * postQ).normalized();
        // Keeping only w and x leaves the turn about the x axis. Multiplying by its conjugate
        // removes that turn, so swing has no x part; a pure x turn gives the identity.
        const Eigen::Quaternionf twist = Eigen::Quaternionf(inAxes.w(), inAxes.x(), 0, 0).normalized();
        const Eigen::Quaternionf swing = inAxes * twist.conjugate();
        // y/w and z/w are the swing's half-angle tangents, and the 0 in front drops the twist.
        float t[3] = {0, swing.y() / swing.w(), swing.z() / swing.w()};
        // The sign of the axis chooses which limit counts, and a limit of exactly zero locks that
        // direction. With sgn -1 and t 0.2 the test value is -0.2, so min is looked at, and t
        // becomes 0 if min is 0. Other limits do not clamp t.
        for (int i = 1; i < 3; ++i)
            if (((sgn[i] < 0 ? -t[i] : t[i]) >= 0 ? max[i] : min[i]) == 0.0f)
                t[i] = 0;
        // Normalizing (1, 0, y, z) turns the tangents back into a rotation: y = 0.5 and z = 0 give
        // about w 0.894 and y 0.447.
        benchmark::DoNotOptimize((parent * preQ * Eigen::Quaternionf(1, 0, t[1], t[2]).normalized()).normalized());
        bone = bone == 18 ? 1 : bone + 1;
    }
}
BENCHMARK(BM_EigenZYPostQ);
} // namespace
