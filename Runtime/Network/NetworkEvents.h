#pragma once
// The legacy layer's events reach scripts as engine messages sent to every active game object.
struct MessageIdentifier;

void SendToAllNetworkViews(const MessageIdentifier& message, int value);
void SendToAllNetworkViews(const MessageIdentifier& message);
