/*
 * Delivers an engine message, with an integer or without one, to each game object still active
 * when its turn comes: both overloads prepare a MessageData and pass it to one helper, which takes
 * a snapshot of the objects before it sends.
 */
#include "Runtime/Network/NetworkEvents.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
void SendToAllActive(const MessageIdentifier& message, MessageData& data)
{
    // Collected first: a receiver may create or destroy game objects while the message travels.
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(Orvane::GameObject::kClassID, objects, false);
    dynamic_array<PPtr<Orvane::GameObject>> targets(kMemTempAlloc);
    for (Object* object : objects)
        targets.push_back(PPtr<Orvane::GameObject>(static_cast<Orvane::GameObject*>(object)));
    for (const PPtr<Orvane::GameObject>& target : targets)
    {
        // Resolved only now, so an object that an earlier receiver destroyed comes out as null and
        // is skipped.
        Orvane::GameObject* gameObject = target;
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}
} // namespace

void SendToAllNetworkViews(const MessageIdentifier& message, int value)
{
    MessageData data;
    data.SetInt(value);
    SendToAllActive(message, data);
}

void SendToAllNetworkViews(const MessageIdentifier& message)
{
    MessageData data;
    SendToAllActive(message, data);
}
