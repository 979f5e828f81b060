#pragma once
// AudioBehaviour: the common base of the audio components (listener and source). It has no
// fields or operations of its own.
#include "Runtime/GameCode/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    ORVANE_DECLARE_OBJECT(AudioBehaviour, Behaviour, 180, "AudioBehaviour")
public:
    AudioBehaviour(MemLabelIdentifier label, ObjectCreationMode mode);
};

void RegisterClass_AudioBehaviour();
