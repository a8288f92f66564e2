#pragma once

#include "Platform/Audio/Audio.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

// A reverb zone: a 3D reverb object at its game object's position, heard fully within the minimum distance
// and fading out towards the maximum, with a preset's properties or its own (preset 27).
class AudioReverbZone : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioReverbZone, Behaviour, 167, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioReverbZone(MemoryLabel label, ObjectCreationMode mode);
    ~AudioReverbZone() override;

    void AddToManager() override;
    void RemoveFromManager() override;
    // The manager's per-frame call: the reverb follows the transform.
    void Update() override;

    // After the sound system starts: the reverb made (or kept), activated and placed.
    void Init();
    void UpdateReverb();
    // Releases the reverb (before the sound system closes).
    void Cleanup();
    Audio::Reverb* GetReverb() const { return m_ReverbHandle; }
    ListNode<AudioReverbZone>& GetNode() { return m_Node; }

    float m_MinDistance = 10;
    float m_MaxDistance = 15;
    int m_ReverbPreset = 1;
    int m_Room = -1000;
    int m_RoomHF = -100;
    int m_RoomLF = 0;
    float m_DecayTime = 1.49f;
    float m_DecayHFRatio = 0.83f;
    int m_Reflections = -2602;
    float m_ReflectionsDelay = 0.007f;
    int m_Reverb = 200;
    float m_ReverbDelay = 0.011f;
    float m_HFReference = 5000;
    float m_LFReference = 250;
    float m_RoomRolloffFactor = 0; // kept for the data; the zone's distances set its fade
    float m_Diffusion = 100;
    float m_Density = 100;

private:
    Audio::Reverb* m_ReverbHandle = nullptr;
    ListNode<AudioReverbZone> m_Node;
};

// A preset's properties, or row 0 with the zone's own values for a user preset (27 and above).
Audio::ReverbProperties GetReverbProperties(const AudioReverbZone& zone, int preset);
