#pragma once
// How a cloud service groups, posts, retries and expires its sessions.
#include <string>
#include <vector>

struct CloudServiceConfig
{
    int maxNumberOfEventInGroup = 1;
    int archivedSessionExpiryTimeInSec = 2592000; // 30 days
    int maxContinuousRequest = 20;
    int maxContinuousRequestTimeoutInSec = 60;
    std::string sessionHeaderName = "header";
    std::string eventsHeaderName = "events";
    std::string eventsEndPoint;
    std::vector<int> networkFailureRetryTimeoutInSec;
};
