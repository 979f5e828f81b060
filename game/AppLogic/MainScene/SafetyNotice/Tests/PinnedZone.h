#pragma once
// The local time zone of a test: the given one while alive, the one before it afterwards.
#include <cstdlib>
#include <ctime>
#include <string>

class PinnedZone
{
public:
    explicit PinnedZone(const char* zone)
    {
        const char* before = std::getenv("TZ");
        m_HadZone = before != nullptr;
        m_Zone = before != nullptr ? before : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    ~PinnedZone()
    {
        if (m_HadZone)
            setenv("TZ", m_Zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    PinnedZone(const PinnedZone&) = delete;
    PinnedZone& operator=(const PinnedZone&) = delete;

private:
    bool m_HadZone = false;
    std::string m_Zone;
};
