#pragma once
// The per-user folder where the app keeps what it writes for itself: documents, caches,
// preferences and keychain items. One rule for every stand-in, so they never disagree.
#include <string>

// $ORVANE_STATE_DIR, else $XDG_DATA_HOME/orvane, else $HOME/.local/share/orvane. Relative
// values of the variables are ignored (they would move with the working folder). Empty when
// none applies; callers then refuse to store anything rather than guess a shared folder.
std::string OrvaneStateFolder();
