#pragma once
// OrvaneEngine.Cloud.Service.CloudServiceConfig: how a script's cloud service groups, posts and
// retries its events. The native service reads it field by field, in this order and with these
// widths. A new one holds zeros and nulls.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CloudServiceConfig;

namespace OrvaneEngine::Cloud::Service
{
class CloudServiceConfig : public MonoObject
{
public:
    int32_t get_maxNumberOfEventInGroup() const { return m_MaxNumberOfEventInGroup; }
    void set_maxNumberOfEventInGroup(int32_t value) { m_MaxNumberOfEventInGroup = value; }
    int32_t get_archivedSessionExpiryTimeInSec() const { return m_ArchivedSessionExpiryTimeInSec; }
    void set_archivedSessionExpiryTimeInSec(int32_t value) { m_ArchivedSessionExpiryTimeInSec = value; }
    int32_t get_maxContinuousRequest() const { return m_MaxContinuousRequest; }
    void set_maxContinuousRequest(int32_t value) { m_MaxContinuousRequest = value; }
    int32_t get_maxContinuousRequestTimeoutInSec() const { return m_MaxContinuousRequestTimeoutInSec; }
    void set_maxContinuousRequestTimeoutInSec(int32_t value) { m_MaxContinuousRequestTimeoutInSec = value; }
    const std::optional<std::string>& get_sessionHeaderName() const { return m_SessionHeaderName; }
    void set_sessionHeaderName(std::optional<std::string> value) { m_SessionHeaderName = std::move(value); }
    const std::optional<std::string>& get_eventsHeaderName() const { return m_EventsHeaderName; }
    void set_eventsHeaderName(std::optional<std::string> value) { m_EventsHeaderName = std::move(value); }
    const std::optional<std::string>& get_eventsEndPoint() const { return m_EventsEndPoint; }
    void set_eventsEndPoint(std::optional<std::string> value) { m_EventsEndPoint = std::move(value); }
    const std::optional<std::vector<int32_t>>& get_networkFailureRetryTimeoutInSec() const
    {
        return m_NetworkFailureRetryTimeoutInSec;
    }
    void set_networkFailureRetryTimeoutInSec(std::optional<std::vector<int32_t>> value)
    {
        m_NetworkFailureRetryTimeoutInSec = std::move(value);
    }

    // The native service's copy: a null text is empty, a null array has no retries.
    ::CloudServiceConfig ToNative() const;

private:
    int32_t m_MaxNumberOfEventInGroup = 0;
    int32_t m_ArchivedSessionExpiryTimeInSec = 0;
    int32_t m_MaxContinuousRequest = 0;
    int32_t m_MaxContinuousRequestTimeoutInSec = 0;
    std::optional<std::string> m_SessionHeaderName;
    std::optional<std::string> m_EventsHeaderName;
    std::optional<std::string> m_EventsEndPoint;
    std::optional<std::vector<int32_t>> m_NetworkFailureRetryTimeoutInSec;
};
} // namespace OrvaneEngine::Cloud::Service
