#pragma once

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

// The hearer of 3D sound: while enabled it keeps the sound system's listener at its transform (position,
// velocity, forward and up) and moves the filters of its game object into the master group, so they shape
// everything heard.
class AudioListener : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour, 81, false)
public:
    AudioListener(MemoryLabel label, ObjectCreationMode mode);
    ~AudioListener() override;

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    static void InitializeClass();

    // The filter units of the game object again at the end of the master group.
    void ApplyFilters();
    // Releases the built-in filter units of the game object (before the sound system closes).
    void CleanupFilters();

    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    ListNode<AudioListener>& GetNode() { return m_Node; }

private:
    void DoUpdate();

    Vector3f m_LastPosition{0, 0, 0};
    int m_VelocityUpdateMode = 0;
    ListNode<AudioListener> m_Node;
};
