#include "Runtime/Misc/UserAuthorizationManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
UserAuthorizationManager gUserAuthorizationManager;
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    return gUserAuthorizationManager;
}

void UserAuthorizationManager::RequestUserAuthorization(int modes, AsyncOperation* operation)
{
    m_RequestedModes |= modes;
    if (operation != nullptr)
    {
        operation->Retain();
        if (m_PendingOperation != nullptr)
            m_PendingOperation->Release();
        m_PendingOperation = operation;
    }
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool authorised, bool)
{
    if (authorised)
        m_AuthorizedModes |= m_RequestedModes;
    m_RequestedModes = 0;
    if (m_PendingOperation == nullptr)
        return;
    AsyncOperation* operation = m_PendingOperation;
    m_PendingOperation = nullptr;
    operation->InvokeCoroutine();
    operation->Release();
}

Orvane::GameObject* UserAuthorizationManager::GetDialogGameObjectForTests() const
{
    return dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(m_Dialog.GetInstanceID()));
}

Orvane::Component* UserAuthorizationManager::GetAuthorizationDialog()
{
    Orvane::GameObject* dialog = GetDialogGameObjectForTests();
    if (m_RequestedModes == 0)
    {
        if (dialog != nullptr)
            DestroyObjectHighLevel(dialog, true);
        m_Dialog = PPtr<Object>();
        return nullptr;
    }
    if (dialog == nullptr)
    {
        // The dialog script is a built-in script resource; without it the object carries
        // only its transform and no behaviour answers.
        dialog = &CreateGameObject("", "Transform", "UserAuthorizationDialog", nullptr);
        dialog->SetHideFlags(1);
        m_Dialog = PPtr<Object>(dialog);
    }
    return dialog->QueryComponentExactTypeImplementation(kClassMonoBehaviour);
}

void UserAuthorizationManager::ResetForTests()
{
    if (m_PendingOperation != nullptr)
        m_PendingOperation->Release();
    *this = UserAuthorizationManager();
}
