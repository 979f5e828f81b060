#pragma once
// The least of the mixer asset: a named object holding one compiled mixer constant, read and
// validated with the asset. The full mixer (its groups, snapshots and runtime) replaces this.
#include "Runtime/Audio/mixer/audiomixerruntime.h"
#include "Runtime/BaseClasses/NamedObject.h"

#include <memory>
#include <unordered_set>

namespace audio
{
namespace mixer
{
// Plain heap blocks for mixer constants and memories; whatever is still held goes with it.
class MixerHeapAllocator : public torvik::memory::Allocator
{
public:
    MixerHeapAllocator() = default;
    MixerHeapAllocator(const MixerHeapAllocator&) = delete;
    MixerHeapAllocator& operator=(const MixerHeapAllocator&) = delete;
    ~MixerHeapAllocator();
    void* Allocate(uint32_t size, uint32_t alignment) override;
    void Deallocate(void* pointer) override;
    size_t LiveBlocks() const { return m_Blocks.size(); }

private:
    std::unordered_set<void*> m_Blocks;
};
} // namespace mixer
} // namespace audio

class AudioMixer : public NamedObject
{
    ORVANE_DECLARE_OBJECT(AudioMixer, NamedObject, 240, "AudioMixer")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AudioMixer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioMixer() override;

    // Null when none was read or the one read was refused.
    const audio::mixer::AudioMixerConstant* GetConstant() const { return m_Constant; }
    audio::mixer::MixerHeapAllocator& GetAllocator() { return *m_Allocator; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    std::unique_ptr<audio::mixer::MixerHeapAllocator> m_Allocator;
    audio::mixer::AudioMixerConstant* m_Constant = nullptr;
};
void RegisterClass_AudioMixer();
