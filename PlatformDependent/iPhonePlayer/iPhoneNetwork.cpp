#include "PlatformDependent/iPhonePlayer/iPhoneNetwork.h"

#include "Platform/Reachability/Reachability.h"

NetworkReachability GetInternetReachability()
{
    return static_cast<NetworkReachability>(OrvaneInternetReachability());
}
