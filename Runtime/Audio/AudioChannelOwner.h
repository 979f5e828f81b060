#pragma once
// What a sound channel knows of the audio source that plays on it: the source forgets the
// channel when the channel is stopped before it started or goes away.
class SoundChannelInstance;

class IAudioChannelOwner
{
public:
    virtual void UnbindFromChannelInstance(SoundChannelInstance* channel) = 0;

protected:
    ~IAudioChannelOwner() = default;
};
