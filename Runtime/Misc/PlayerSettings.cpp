#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"

ORVANE_IMPLEMENT_OBJECT(PlayerSettings, false)

PlayerSettings::PlayerSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

void PlayerSettings::Reset()
{
    Super::Reset();
    m_RunInBackground = false;
    for (bool& allowed : m_AllowedAutorotate)
        allowed = true;
}

bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    // Compared unsigned, so negative values are out of range too.
    if (static_cast<unsigned>(orientation) >= 4u)
    {
        ErrorString("orientation out of range");
        return false;
    }
    return m_AllowedAutorotate[orientation];
}

void PlayerSettings::SetAutoRotationAllowed(int orientation, bool allowed)
{
    if (static_cast<unsigned>(orientation) < 4u)
        m_AllowedAutorotate[orientation] = allowed;
}

PlayerSettings& GetPlayerSettings()
{
    return static_cast<PlayerSettings&>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return dynamic_object_cast<PlayerSettings>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
}

void RegisterClass_PlayerSettings()
{
    RegisterInitializeClassCallback(PlayerSettings::kClassID, &PlayerSettings::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
