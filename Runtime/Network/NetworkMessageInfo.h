#pragma once
// What a receiver of state or a remote call learns about it: when it was sent (seconds of the
// sender's network clock, -1 when packing locally), who sent it (a player index, -1 locally) and
// the view it concerns.
#include "Runtime/Network/NetworkViewID.h"

struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int sender = -1;
    NetworkViewID viewID;
};
