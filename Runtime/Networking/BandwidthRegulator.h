#pragma once
// A token bucket for relayed connections: messages leave while the bucket holds their bytes.
#include <algorithm>
#include <cstdint>

namespace Zarnet
{
class BandwidthRegulator
{
public:
    void Reset() { *this = BandwidthRegulator(); }
    // bucket = rate x max(factor, 1), full at once.
    void Set(uint32_t now, uint32_t rate, float factor)
    {
        m_Rate = rate;
        m_Bucket = BucketFor(rate, factor);
        m_Tokens = m_Bucket;
        m_Reference = now;
    }

    // The bucket a rate and factor give; 0 is no limit. The sending side refuses a message
    // larger than it, which could never leave.
    static uint32_t BucketFor(uint32_t rate, float factor)
    {
        // A bucket past 32 bits is held at the largest one (the cast alone would be undefined).
        const float bucket = static_cast<float>(rate) * std::max(factor, 1.0f);
        return bucket >= 4294967040.0f ? UINT32_MAX : static_cast<uint32_t>(bucket);
    }

    // Whether n more bytes may go now; takes them when they may.
    bool Allow(uint32_t now, uint32_t n)
    {
        if (m_Bucket == 0)
            return true;
        // The refill since the reference time is added and the reference moves to now, so
        // time is never counted twice.
        const uint32_t refill = m_Rate * (now - m_Reference) / 1000u;
        if (refill > 0)
        {
            m_Tokens = std::min(m_Bucket, m_Tokens + refill);
            m_Reference = now;
        }
        if (m_Tokens < n)
            return false;
        m_Tokens -= n;
        return true;
    }

    // Each packet's header is charged without refusal.
    void ChargeHeader(uint32_t n) { m_Tokens = m_Tokens > n ? m_Tokens - n : 0; }

    uint32_t GetTokens() const { return m_Tokens; }

private:
    uint32_t m_Rate = 0;
    uint32_t m_Bucket = 0;
    uint32_t m_Tokens = 0;
    uint32_t m_Reference = 0;
};
} // namespace Zarnet
