#pragma once
// PlayerSettings: the project-wide settings of the player, a global game manager loaded at
// start-up. Here the class with the settings the frame, pause and screen code read; the
// whole serialised form is not built yet, so nothing of it is transferred.
#include "Runtime/BaseClasses/GameManager.h"

class PlayerSettings : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(PlayerSettings, GlobalGameManager, 129, "PlayerSettings")
public:
    PlayerSettings(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;

    // Whether the player keeps running while unfocused ("runInBackground").
    bool GetRunInBackground() const { return m_RunInBackground; }
    void SetRunInBackground(bool run) { m_RunInBackground = run; }
    // Orientations 0 to 3 (portrait, portrait upside down, landscape right, landscape
    // left); any other value logs "orientation out of range" and answers false.
    bool GetAutoRotationAllowed(int orientation) const;
    void SetAutoRotationAllowed(int orientation, bool allowed);

private:
    bool m_RunInBackground = false;
    // "allowedAutorotateToPortrait", "...PortraitUpsideDown", "...LandscapeRight", "...LandscapeLeft".
    bool m_AllowedAutorotate[4] = {true, true, true, true};
};

PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsPtr();

void RegisterClass_PlayerSettings();
