#pragma once
// Marker attributes of networked behaviours. Code outside the library reads them to write the
// registration and message code; the library itself never looks at them.
namespace OrvaneEngine::Networking
{
struct NetworkSettingsAttribute
{
    int channel = 0;
    float sendInterval = 0.1f;
};
struct SyncVarAttribute
{
};
struct CommandAttribute
{
};
struct ClientRpcAttribute
{
};
struct SyncEventAttribute
{
};
struct ServerAttribute
{
};
struct ServerCallbackAttribute
{
};
struct ClientAttribute
{
};
struct ClientCallbackAttribute
{
};
} // namespace OrvaneEngine::Networking
