#pragma once
// Which kinds of capture the user has allowed (camera, microphone), a pending request with
// the operation that completes when it is answered, and the hidden dialog object that
// carries the request dialog while one is pending.
#include "Runtime/BaseClasses/PPtr.h"

class AsyncOperation;
namespace Orvane
{
class GameObject;
class Component;
} // namespace Orvane

class UserAuthorizationManager
{
public:
    enum Mode : int
    {
        kWebCam = 1,
        kMicrophone = 2,
    };

    int GetAuthorizedModes() const { return m_AuthorizedModes; }
    bool HasUserAuthorization(int mode) const { return (m_AuthorizedModes & mode) == mode; }
    // What the user allowed, as this host's settings say (there is no system dialog here).
    void SetAuthorizedModes(int modes) { m_AuthorizedModes = modes; }
    int GetUserAuthorizationRequestMode() const { return m_RequestedModes; }
    // Starts a request for the kinds; the operation (retained) completes with the reply.
    void RequestUserAuthorization(int modes, AsyncOperation* operation);
    void ReplyToUserAuthorizationRequest(bool authorised, bool alwaysAsk = false);
    // The dialog's script behaviour while a request is pending (the dialog object is made on
    // first need); with nothing requested the dialog object is destroyed and null returned.
    Orvane::Component* GetAuthorizationDialog();
    Orvane::GameObject* GetDialogGameObjectForTests() const;

    // Tests only: back to the start state (both kinds allowed, nothing pending).
    void ResetForTests();

private:
    int m_AuthorizedModes = kWebCam | kMicrophone;
    int m_RequestedModes = 0;
    AsyncOperation* m_PendingOperation = nullptr;
    PPtr<Object> m_Dialog;
};

UserAuthorizationManager& GetUserAuthorizationManager();
