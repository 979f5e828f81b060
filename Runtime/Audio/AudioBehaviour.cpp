/*
 * Registers the audio components' abstract base class with the object system; the constructor just
 * forwards to Behaviour.
 */
#include "Runtime/Audio/AudioBehaviour.h"

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(AudioBehaviour)

void RegisterClass_AudioBehaviour()
{
    RegisterInitializeClassCallback(AudioBehaviour::kClassID, &AudioBehaviour::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

AudioBehaviour::AudioBehaviour(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}
