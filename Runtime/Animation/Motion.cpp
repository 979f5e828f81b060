/*
 * Keeps a motion linked with the user lists of the objects that depend on it, passes messages
 * along those links and drops them at cleanup.
 */
#include "Runtime/Animation/Motion.h"

#include "Runtime/Allocator/MemoryMacros.h"

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Motion)

Motion::Motion(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), m_UserList(this) {}

Motion::~Motion() = default;

void Motion::AddSelfToDependencies(UserList& dependencies)
{
    dependencies.AddUser(m_UserList);
}

void Motion::NotifyObjectUsers(const MessageIdentifier& message)
{
    m_UserList.SendMessage(message);
}

void Motion::MainThreadCleanup()
{
    // The links go before the base cleanup, so no user list still refers to this motion while the
    // rest of it is torn down.
    m_UserList.Clear();
    Super::MainThreadCleanup();
}

void RegisterClass_Motion()
{
    RegisterInitializeClassCallback(Motion::kClassID, &Motion::RegisterClass, nullptr, nullptr, nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void Motion::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Motion)
