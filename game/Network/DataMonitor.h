// Per-id traffic counters of the game-server connection, summarised into a dated log file at
// most every save interval while frames arrive, and whenever a connection closes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Network
{
class DataMonitor
{
public:
    struct StMsgInfo
    {
        int count = 0;
        int lastCount = 0;
        int bytes = 0;
        bool isNew = true;
    };

    static DataMonitor& Instance();
    // Tests start from a fresh instance.
    static void ResetForTests();

    void RecvMsg(int16_t id, int16_t length);
    void Update();
    void Clear();
    void SaveStaInfo();
    static bool WriteLogToFile(const std::string& path, const std::string& text);

    // The clock (seconds since start-up) and the log folder come from the application.
    void SetClock(std::function<float()> clock) { m_Clock = std::move(clock); }
    static void SetLogFolder(const std::string& folder);
    static std::function<std::string()> s_GetLogPath;
    void SetSizeThresholdKiB(int threshold) { m_SizeThreshold = threshold; }

    bool IsEmpty() const { return m_Order.empty(); }
    // The file the summaries of the current local day go to.
    std::string CurrentFileName() const;
    // The text of the next summary, without writing it (what SaveStaInfo writes).
    std::string BuildSummary();

private:
    float Now() const { return m_Clock ? m_Clock() : 0.0f; }

    std::unordered_map<int16_t, StMsgInfo> m_Records;
    std::vector<int16_t> m_Order;
    float m_WindowStart = 0.0f;
    float m_FirstFrameTime = 0.0f;
    int m_SizeThreshold = 0;
    float m_SaveInterval = 10.0f;
    int m_Total = 0;
    bool m_FirstSummary = true;
    std::function<float()> m_Clock;
};
} // namespace Network
