#pragma once
// AudioListener: the ear of the scene. Each update it hands the kit the position, velocity and
// orientation of its game object through the audio manager, and it hangs the filters of its
// game object into the effect branch every play passes through.
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class AudioListener : public AudioBehaviour
{
    ORVANE_DECLARE_OBJECT(AudioListener, AudioBehaviour, 81, "AudioListener")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AudioListener(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioListener() override;

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Hands the kit this frame's ear: position, velocity from the last position, orientation.
    void DoUpdate();
    // Moves the DSPs of the game object's filters into the effect branch.
    void ApplyFilters();
    // Releases the built-in filters' DSPs (the kit is going away).
    void Cleanup();

    const Vector3f& GetPosition() const { return m_LastPosition; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocalMatrix; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    int m_VelocityUpdateMode = 0;
    Matrix4x4f m_WorldToLocalMatrix;
};

void RegisterClass_AudioListener();
