/*
 * Registers the abstract audio behaviour class after its base, with no factory.
 */
#include "Runtime/Audio/AudioBehaviour.h"

// Abstract: registered without a factory.
void AudioBehaviour::RegisterClass()
{
    // The base is registered first when it has no record yet.
    if (ClassIDToClassRecord(Super::GetClassIDStatic()) == nullptr)
        Super::RegisterClass();
    RegisterObjectClass(GetClassIDStatic(), Super::GetClassIDStatic(), "AudioBehaviour", sizeof(AudioBehaviour),
                        nullptr, true);
}
