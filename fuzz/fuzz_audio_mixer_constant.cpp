// The mixer constant comes from asset files: every input is read as its stream form in both byte
// orders and through the checked read against the constant's own type tree, then validated. A
// constant that passes is built on the software kit (manual output) and run for four updates and
// one mixed block. A refusal is fine; a crash, a hang or a read past an array is not.
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/mixer/audiomixerruntime.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/OffsetPtrArrayTransfer.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstddef>
#include <cstdint>

namespace AudioMixerConstantFuzz
{
using namespace audio::mixer;

FMOD::System* s_System = nullptr;
TypeTree* s_Tree = nullptr;

struct StoredConstant
{
    static const char* GetTypeString() { return "StoredConstant"; }
    AudioMixerConstant* constant = nullptr;
    torvik::memory::Allocator* allocator = nullptr;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetUserData(allocator);
        transfer.Transfer(*constant, "m_MixerConstant");
    }
};

void Run(const AudioMixerConstant& constant, MixerHeapAllocator& allocator)
{
    if (!ValidateAudioMixerConstant(constant).empty())
        return;
    AudioMixerMemory* memory = CreateAudioMixerMemory(constant, *s_System, allocator, 0, true);
    if (memory == nullptr)
        return;
    FMOD::ChannelGroup* master = nullptr;
    s_System->getMasterChannelGroup(&master);
    AssignOutputGroup(constant, *memory, master);
    for (int i = 0; i < 4; ++i)
    {
        TransitionToSnapshot(*memory, i % static_cast<int>(constant.snapshotCount), 0.02f);
        UpdateAudioMixerMemory(constant, *memory, 0.01f, *s_System, 1e-6f);
    }
    static float out[1024 * 2];
    s_System->mixManual(1024, out);
    DestroyAudioMixerMemory(memory, constant, *s_System, allocator);
}

template<class Reader>
void ReadAndRun(Reader& reader, const dynamic_array<uint8_t>& bytes)
{
    MixerHeapAllocator allocator;
    StoredConstant stored{CreateAudioMixerConstant(allocator), &allocator};
    MemoryCacheReader cacher(bytes);
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    reader.Transfer(stored, "Base");
    reader.GetCachedReader().End();
    Run(*stored.constant, allocator);
    DestroyAudioMixerConstant(stored.constant, allocator);
}
} // namespace AudioMixerConstantFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace AudioMixerConstantFuzz;
    InitializeStdConverters();
    FMOD_System_Create(&s_System);
    audiokit::SetWorkerThreadEnabled(s_System, false);
    s_System->setOutput(FMOD_OUTPUTTYPE_MANUAL);
    s_System->init(16, 0, nullptr);
    MixerHeapAllocator allocator;
    StoredConstant layout{CreateAudioMixerConstant(allocator), &allocator};
    s_Tree = new TypeTree();
    ProxyTransfer proxy(*s_Tree, 0, &layout, 0);
    proxy.Transfer(layout, "Base");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AudioMixerConstantFuzz;
    if (s_System == nullptr)
        LLVMFuzzerInitialize(nullptr, nullptr);
    dynamic_array<uint8_t> bytes;
    bytes.assign(data, data + size);
    {
        StreamedBinaryRead<false> reader(0);
        ReadAndRun(reader, bytes);
    }
    {
        StreamedBinaryRead<true> reader(0);
        ReadAndRun(reader, bytes);
    }
    {
        SafeBinaryRead reader;
        reader.Init(s_Tree->Root(), 0, int64_t(bytes.size()), 0);
        ReadAndRun(reader, bytes);
    }
    return 0;
}
