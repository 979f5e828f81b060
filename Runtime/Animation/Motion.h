#pragma once
// Motion: the abstract base of every asset the animation system plays. Controllers and animators
// that use a motion link their user lists to its own, so they hear when it changes or goes away.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/UserList.h"

class Motion : public NamedObject
{
    ORVANE_DECLARE_OBJECT(Motion, NamedObject, 207, "Motion")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Motion(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Motion() override;

    virtual float GetAverageDuration() = 0;
    virtual float GetAverageAngularSpeed() = 0;
    virtual Vector3f GetAverageSpeed() = 0;
    virtual float GetApparentSpeed() = 0;
    virtual bool IsHumanMotion() = 0;
    virtual bool IsLooping() = 0;
    virtual bool IsLegacy() = 0;
    // Played by the animator (its controllers and playables) rather than the legacy component.
    virtual bool IsAnimatorMotion() = 0;
    // Whether the motion drives a humanoid through muscles, so it plays on any humanoid avatar;
    // showWarning: a motion that cannot says why in a warning naming it.
    virtual bool ValidateIfRetargetable(bool showWarning) = 0;
    // Links the caller's list and this motion's both ways.
    virtual void AddSelfToDependencies(UserList& dependencies);

    void NotifyObjectUsers(const MessageIdentifier& message);
    void MainThreadCleanup() override;
    void ThreadedCleanup() {}

    UserList& GetUserList() { return m_UserList; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    UserList m_UserList;
};
void RegisterClass_Motion();
