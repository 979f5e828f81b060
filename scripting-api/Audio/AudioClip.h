#pragma once
// AudioClip (script side): a sound asset, loaded or made by a script. A clip made with Create
// may have its samples computed by the script: the reader callback is handed each block the
// mixer asks for, the set-position callback hears seeks. Both are called on a thread of the
// audio kit, while the main thread may be adding or removing handlers, so each list of handlers
// is one immutable snapshot swapped whole.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Delegate.h"

#include <atomic>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioClip;

namespace OrvaneEngine
{
class AudioClip : public Object
{
public:
    using PCMReaderCallback = Delegate<void(MonoArray*)>;
    using PCMSetPositionCallback = Delegate<void(int)>;

    ::AudioClip& Native() const;
    // The wrapper of a native clip (null for null).
    static AudioClip* From(::AudioClip* native);

    float get_length() const;
    int get_samples() const;
    int get_channels() const;
    int get_frequency() const;
    bool get_isReadyToPlay() const;
    // 0 decompressed on load, 1 compressed in memory, 2 streamed.
    int get_loadType() const;
    bool get_preloadAudioData() const;
    bool get_loadInBackground() const;
    // 0 unloaded, 1 loading, 2 loaded, 3 failed; a clip made by a script is 2 once it can play.
    int get_loadState() const;
    bool LoadAudioData() const;
    bool UnloadAudioData() const;

    // Interleaved samples from frame `offsetSamples` on, as many frames as `data` holds. An
    // offset outside the clip, or a run past its end, raises "ArgumentException".
    bool GetData(float* data, int length, int offsetSamples) const;
    bool SetData(const float* data, int length, int offsetSamples) const;
    // The same over a script float array (a null one, or one of anything but floats, is empty).
    bool GetData(MonoArray* data, int offsetSamples) const;
    bool SetData(MonoArray* data, int offsetSamples) const;
    // The same on a native clip: the binding's checks before the engine's copy.
    static bool GetNativeData(const ::AudioClip& clip, float* data, int length, int offsetSamples);
    static bool SetNativeData(::AudioClip& clip, const float* data, int length, int offsetSamples);

    // A null name raises the null-reference error before any argument is tested; then a length,
    // channel count or frequency that is not positive raises "ArgumentException".
    static ScriptRef<AudioClip> Create(const std::optional<std::string>& name, int lengthSamples, int channels,
                                       int frequency, bool stream, PCMReaderCallback reader = {},
                                       PCMSetPositionCallback setPosition = {});

    // The forms with the retired 3D flag, which is dropped.
    static ScriptRef<AudioClip> Create(const std::optional<std::string>& name, int lengthSamples, int channels,
                                       int frequency, bool _3D, bool stream, PCMReaderCallback reader = {},
                                       PCMSetPositionCallback setPosition = {})
    {
        static_cast<void>(_3D);
        return Create(name, lengthSamples, channels, frequency, stream, reader, setPosition);
    }

    // Create's two steps: a new native clip's wrapper, then its sound made for the script.
    static AudioClip* Construct_Internal();
    void Init_Internal(MonoString* name, int lengthSamples, int channels, int frequency, bool stream) const;

    // Create's argument tests, in its order (the kit holds at most 32767 channels a sound).
    static void CheckCreateArguments(bool hasName, int lengthSamples, int channels, int frequency);

    void add_m_PCMReaderCallback(const PCMReaderCallback& callback);
    void remove_m_PCMReaderCallback(const PCMReaderCallback& callback);
    void add_m_PCMSetPositionCallback(const PCMSetPositionCallback& callback);
    void remove_m_PCMSetPositionCallback(const PCMSetPositionCallback& callback);

    // Called by the engine's sound, on the audio kit's thread: each handler of the snapshot taken
    // at entry, in the order added.
    void InvokePCMReaderCallback_Internal(MonoArray* data) const;
    void InvokePCMSetPositionCallback_Internal(int position) const;

    static void Register();

    // A handler list swapped whole: the main thread stores a new list, the audio kit's thread
    // takes the current one. The pointer is guarded by a mutex held only for the copy, which
    // the thread checker understands (the library's atomic shared pointer hides its lock in the
    // pointer's bits).
    template<class Callback>
    class Handlers
    {
    public:
        std::shared_ptr<const std::vector<Callback>> load(std::memory_order = std::memory_order_acquire) const
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_List;
        }
        void store(std::shared_ptr<const std::vector<Callback>> list, std::memory_order = std::memory_order_release)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_List.swap(list);
        }

    private:
        mutable std::mutex m_Mutex;
        std::shared_ptr<const std::vector<Callback>> m_List;
    };

private:
    Handlers<PCMReaderCallback> m_PCMReaderCallback;
    Handlers<PCMSetPositionCallback> m_PCMSetPositionCallback;
};
} // namespace OrvaneEngine
