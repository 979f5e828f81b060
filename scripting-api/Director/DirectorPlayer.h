#pragma once
// DirectorPlayer (script side): the component that plays a graph from its root.
#include "Runtime/Director/Core/DirectorManager.h"
#include "scripting-api/BehaviourRef.h"

class DirectorPlayer;

namespace OrvaneEngine::Experimental::Director
{
class Playable;
using DirectorUpdateMode = ::DirectorUpdateMode;

class DirectorPlayerRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;
    ::DirectorPlayer& Native() const;

    void Play(Playable* root) const { PlayInternal(root, nullptr); }
    void Play(Playable* root, MonoObject* customData) const { PlayInternal(root, customData); }
    void Stop() const;
    // A time that is not a finite number is refused with a log line.
    void SetTime(double time) const;
    double GetTime() const;
    void SetTimeUpdateMode(DirectorUpdateMode mode) const;
    DirectorUpdateMode GetTimeUpdateMode() const;

    static void Register();

private:
    void PlayInternal(Playable* root, MonoObject* data) const;
};

// The director's script classes: Playable, DirectorPlayer, FrameData and the two enumerations.
void RegisterDirectorClasses();
} // namespace OrvaneEngine::Experimental::Director
