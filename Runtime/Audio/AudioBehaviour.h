#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// The base of audio sources and listeners: a behaviour of its own class that adds no fields.
class AudioBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour, 180, true)
public:
    AudioBehaviour(MemoryLabel label, ObjectCreationMode mode)
        : Behaviour(label, mode)
    {
    }
};
