#pragma once
// Internet reachability as the engine reports it to scripts.

enum NetworkReachability
{
    kNotReachable = 0,
    kReachableViaCarrierDataNetwork = 1,
    kReachableViaLocalAreaNetwork = 2,
};

// Read live on each call.
NetworkReachability GetInternetReachability();
