#include "Runtime/Misc/UserAuthorizationManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptManager.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
UserAuthorizationManager gUserAuthorizationManager;

constexpr const char kDialogScriptName[] = "UserAuthorizationDialog";

// The dialog's script is a built-in resource, and a script read from a file is not a runtime
// script until someone registers it: the first request that needs the dialog does, so the
// object below gets its behaviour by name.
void RegisterDialogScript()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || !BuiltinResourceManager::AreResourcesInitialized() ||
        manager->GetMonoScriptManager().FindRuntimeScript(kDialogScriptName) != nullptr)
        return;
    if (auto* script = dynamic_object_cast<MonoScript>(
            GetBuiltinResourceManager().GetResource(kClassMonoScript, kDialogScriptName)))
        manager->GetMonoScriptManager().RegisterRuntimeScript(*script);
}
} // namespace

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
        // Without the built-in resources (a test without them) the object carries only its
        // transform and no behaviour answers.
        RegisterDialogScript();
        dialog = &CreateGameObject("", "Transform", kDialogScriptName, nullptr);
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
