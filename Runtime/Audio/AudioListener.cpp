/*
 * Feeds the scene's listening point to the audio manager and links the game object's filters into
 * the manager's effect group. AddToManager registers the listener, applies the filters and sends a
 * first update; later updates come from the manager's frame or fixed step, whichever the velocity
 * update mode selects. A message handler applies the filters again when a component is added.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(AudioListener, false)

void RegisterClass_AudioListener()
{
    RegisterInitializeClassCallback(AudioListener::kClassID, &AudioListener::RegisterClass,
                                    &AudioListener::InitializeClass, nullptr, &AudioListener::CleanupClass);
}

namespace
{
void ListenerDidAddComponent(void* receiver, int, MessageData&)
{
    // The untyped pointer is read as an Object first and then cast down, so the compiler can
    // adjust the address for the derived class.
    auto* listener = static_cast<AudioListener*>(static_cast<Object*>(receiver));
    // A listener that is not registered yet skips this, since its own AddToManager applies the
    // filters.
    if (listener->IsAddedToManager())
        listener->ApplyFilters();
}

FMOD_VECTOR ToKit(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}
} // namespace

void AudioListener::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidAddComponent, &ListenerDidAddComponent, 0);
}

AudioListener::AudioListener(MemLabelIdentifier label, ObjectCreationMode mode) : AudioBehaviour(label, mode) {}

AudioListener::~AudioListener() = default;

void AudioListener::AddToManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    // The first velocity is measured from here: zero.
    m_LastPosition = GetGameObject().GetComponentTransform().GetPosition();
    // Registration, filters and first update follow the stored position, because DoUpdate measures
    // its velocity against m_LastPosition.
    manager->AddAudioListener(this);
    ApplyFilters();
    DoUpdate();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
}

void AudioListener::Update()
{
    // Mode 0 means not yet decided. The manager's answer is stored, so the hierarchy is searched
    // once and FixedUpdate then works with the same choice.
    if (m_VelocityUpdateMode == 0 && GetAudioManagerPtr() != nullptr)
        m_VelocityUpdateMode = GetAudioManager().GetAutomaticUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == AudioManager::kUpdateEveryFrame)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0 && GetAudioManagerPtr() != nullptr)
        m_VelocityUpdateMode = GetAudioManager().GetAutomaticUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == AudioManager::kUpdateInFixedStep)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    Transform& transform = GetGameObject().GetComponentTransform();
    const Vector3f position = transform.GetPosition();
    // A position that is not finite is not taken (the manager warns): sources keep measuring
    // from where the listener last was, as the kit does.
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
    if (finite)
        m_WorldToLocalMatrix = transform.GetWorldToLocalMatrix();
    const TimeManager* time = GetTimeManagerPtr();
    const float invDeltaTime = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // A move of 2 units in a step of 0.02 s has an inverse of 50 and gives 100 units per second.
    // Without a time manager the factor is 0 and the listener counts as still.
    const Vector3f velocity = (position - m_LastPosition) * invDeltaTime;
    // Scale counts: an axis scaled to nothing has no direction and is sent as zero.
    const Matrix4x4f localToWorld = transform.GetLocalToWorldMatrix();
    const Vector3f forward = NormalizeSafe(localToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f)));
    const Vector3f up = NormalizeSafe(localToWorld.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f)));
    // Values that are not finite are passed on as they are; UpdateListener filters each vector by
    // itself.
    manager->UpdateListener(ToKit(position), ToKit(velocity), ToKit(forward), ToKit(up));
    if (finite)
        m_LastPosition = position;
    // A listener has no distance to itself, so the cutoff is taken from the curve's first key. It
    // is written on each update because the filter's own Update leaves the cutoff alone.
    if (auto* lowPass = GetGameObject().QueryComponent<AudioLowPassFilter>())
        lowPass->SetCutoffFrequencyInternal(lowPass->GetCutoffFrequency());
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    // The effect group exists only between the manager's group setup and its release; without it
    // there is nothing to link into.
    if (manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    Orvane::GameObject& go = GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvane::Component& component = go.GetComponentAtIndex(i);
        FMOD::DSP* dsp = nullptr;
        auto* behaviour = dynamic_object_cast<MonoBehaviour>(&component);
        // Built-in filters and script behaviours keep their DSP in different places; both calls
        // create it if needed and may still give null, which skips the component.
        if (auto* filter = dynamic_object_cast<AudioFilter>(&component))
            dsp = filter->GetDSP();
        else if (behaviour != nullptr)
            dsp = behaviour->GetOrCreateDSP();
        if (dsp == nullptr)
            continue;
        void* userData = nullptr;
        // A script filter's DSP carries its filter record.
        if (behaviour != nullptr && dsp->getUserData(&userData) == FMOD_OK && userData != nullptr)
        {
            auto* scriptFilter = static_cast<AudioCustomFilter*>(userData);
            if (scriptFilter->m_PlayingSource != nullptr)
            {
                DebugStringToFile("GameObject has both an AudioSource and an AudioListener attached. While built-in "
                                  "filters like lowpass are instantiated separately, the custom script DSP filter "
                                  "components may only be used by either the AudioSource or AudioListener at a "
                                  "time. In this case it was attached to the AudioListener first, so it remains "
                                  "connected to this.",
                                  0, "", __LINE__, kLogModeScriptWarning, GetInstanceID());
                continue;
            }
            // Records this listener as the user of the script filter.
            scriptFilter->m_Listener = this;
            // A filter made here runs from now on while its behaviour is updated.
            behaviour->SetByPassOnDSP(!behaviour->IsAddedToManager());
        }
        // The unit leaves its present chain before it joins the group, so running this again over
        // the same components moves units instead of linking them twice.
        CHECK_FMOD_CALL(dsp->remove());
        CHECK_FMOD_CALL(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr));
    }
}

void AudioListener::Cleanup()
{
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    // Only built-in filters are released here; the manager's CloseFMOD goes through the script
    // filters in its own list.
    for (int i = 0; i < go->GetComponentCount(); ++i)
        if (auto* filter = dynamic_object_cast<AudioFilter>(&go->GetComponentAtIndex(i)))
            filter->Cleanup();
}

template<class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioListener)
