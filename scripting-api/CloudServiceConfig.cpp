/*
 * Copies a script's event settings into the native structure, flattening the optional fields
 * because the native side has no null for them.
 */
#include "scripting-api/CloudServiceConfig.h"

#include "Runtime/CloudWebServices/CloudServiceConfig.h"

namespace OrvaneEngine::Cloud::Service
{
::CloudServiceConfig CloudServiceConfig::ToNative() const
{
    ::CloudServiceConfig config;
    config.maxNumberOfEventInGroup = m_MaxNumberOfEventInGroup;
    config.archivedSessionExpiryTimeInSec = m_ArchivedSessionExpiryTimeInSec;
    config.maxContinuousRequest = m_MaxContinuousRequest;
    config.maxContinuousRequestTimeoutInSec = m_MaxContinuousRequestTimeoutInSec;
    // After this a null name and an empty one can no longer be told apart; the same holds for the
    // two fields below.
    config.sessionHeaderName = m_SessionHeaderName.value_or(std::string());
    config.eventsHeaderName = m_EventsHeaderName.value_or(std::string());
    config.eventsEndPoint = m_EventsEndPoint.value_or(std::string());
    // Tested before the optional is dereferenced; null and an empty array both end as an empty
    // retry list.
    if (m_NetworkFailureRetryTimeoutInSec)
        config.networkFailureRetryTimeoutInSec.assign(m_NetworkFailureRetryTimeoutInSec->begin(),
                                                      m_NetworkFailureRetryTimeoutInSec->end());
    else
        config.networkFailureRetryTimeoutInSec.clear();
    return config;
}
} // namespace OrvaneEngine::Cloud::Service
