#pragma once
// Whether the system may dim and lock the screen when no one touches it (the screen manager's
// sleep timeout). Enabled at start, as on a phone.

bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
