#include "Runtime/Audio/AudioMixer.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstdlib>
#include <type_traits>

namespace audio
{
namespace mixer
{
MixerHeapAllocator::~MixerHeapAllocator()
{
    for (void* block : m_Blocks)
        std::free(block);
}

void* MixerHeapAllocator::Allocate(uint32_t size, uint32_t alignment)
{
    // Records hold 64-bit offsets: never less than 16-byte alignment.
    const size_t align = alignment > 16 ? alignment : 16;
    const size_t rounded = (static_cast<size_t>(size) + align - 1) / align * align;
    void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded);
    if (block != nullptr)
        m_Blocks.insert(block);
    return block;
}

void MixerHeapAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr && m_Blocks.erase(pointer) != 0)
        std::free(pointer);
}
} // namespace mixer
} // namespace audio

ORVANE_IMPLEMENT_OBJECT(AudioMixer, false)

void RegisterClass_AudioMixer()
{
    RegisterInitializeClassCallback(AudioMixer::kClassID, &AudioMixer::RegisterClass, nullptr, nullptr, nullptr);
}

AudioMixer::AudioMixer(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(new audio::mixer::MixerHeapAllocator())
{
}

AudioMixer::~AudioMixer()
{
    audio::mixer::DestroyAudioMixerConstant(m_Constant, *m_Allocator);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The constant holds no references.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else
    {
        using namespace audio::mixer;
        void* outerUserData = transfer.GetUserData();
        transfer.SetUserData(m_Allocator.get());
        if constexpr (TransferFunction::IsReading())
        {
            DestroyAudioMixerConstant(m_Constant, *m_Allocator);
            m_Constant = CreateAudioMixerConstant(*m_Allocator);
            if (m_Constant != nullptr)
            {
                transfer.Transfer(*m_Constant, "m_MixerConstant");
                if (!CheckAudioMixerConstant(m_Constant))
                {
                    DestroyAudioMixerConstant(m_Constant, *m_Allocator);
                    m_Constant = nullptr;
                }
            }
        }
        else
        {
            AudioMixerConstant empty{};
            transfer.Transfer(m_Constant != nullptr ? *m_Constant : empty, "m_MixerConstant");
        }
        transfer.SetUserData(outerUserData);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioMixer)
