#include "game/Network/DataMonitor.h"

#include "game/Network/NetLog.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>

namespace Network
{
std::function<std::string()> DataMonitor::s_GetLogPath;

namespace
{
// The monitor and its log folder are never destroyed: the application's singletons disconnect,
// and so clear the monitor, from their own destructors at exit, which may run after this file's
// statics would have gone.
struct MonitorState
{
    std::unique_ptr<DataMonitor> instance;
    std::string logFolder;
};

MonitorState& State()
{
    static MonitorState* state = new MonitorState();
    return *state;
}

std::unique_ptr<DataMonitor>& Slot()
{
    return State().instance;
}
} // namespace

void DataMonitor::SetLogFolder(const std::string& folder)
{
    State().logFolder = folder;
}

DataMonitor& DataMonitor::Instance()
{
    if (!Slot())
        Slot() = std::make_unique<DataMonitor>();
    return *Slot();
}

void DataMonitor::ResetForTests()
{
    Slot().reset();
    State().logFolder.clear();
}

void DataMonitor::RecvMsg(int16_t id, int16_t length)
{
    const float now = Now();
    if (std::fabs(m_WindowStart) < 0.00001f)
        m_WindowStart = now;
    if (std::fabs(m_FirstFrameTime) < 0.00001f)
        m_FirstFrameTime = now;
    auto found = m_Records.find(id);
    if (found != m_Records.end())
    {
        found->second.bytes += length;
        found->second.count += 1;
    }
    else
    {
        StMsgInfo record;
        record.count = 1;
        record.bytes = length;
        m_Records.emplace(id, record);
        m_Order.push_back(id);
    }
    m_Total += length;
}

void DataMonitor::Update()
{
    const float now = Now();
    if (now - m_WindowStart > m_SaveInterval && !m_Order.empty())
    {
        SaveStaInfo();
        m_WindowStart = now;
    }
}

void DataMonitor::Clear()
{
    if (!m_Order.empty())
        SaveStaInfo();
    m_Records.clear();
    m_Order.clear();
    m_Total = 0;
    m_FirstSummary = true;
    m_WindowStart = 0.0f;
    m_FirstFrameTime = 0.0f;
}

std::string DataMonitor::BuildSummary()
{
    std::string text =
        "== traffic since first frame: " + std::to_string(static_cast<int>(Now() - m_FirstFrameTime)) + " s ==\n";
    for (int16_t id : m_Order)
    {
        StMsgInfo& record = m_Records[id];
        if (record.bytes / 1024 < m_SizeThreshold)
            continue;
        const std::string idText =
            record.isNew && !m_FirstSummary ? "*" + std::to_string(id) + "*" : std::to_string(id);
        const std::string countText = record.lastCount != 0 && record.lastCount != record.count
                                          ? "[" + std::to_string(record.count) + "]"
                                          : std::to_string(record.count);
        text += "id " + idText + " count " + countText + " kb " + std::to_string(record.bytes / 1024) + "\n";
        record.isNew = false;
        record.lastCount = record.count;
    }
    char total[64];
    std::snprintf(total, sizeof(total), "total %.2f kb\n", m_Total / 1024.0f);
    text += total;
    text += "== end ==\n";
    return text;
}

std::string DataMonitor::CurrentFileName() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof(name), "traffic_%Y-%m-%d.log", &local);
    std::string folder = State().logFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + name;
}

void DataMonitor::SaveStaInfo()
{
    const std::string text = BuildSummary();
    std::string& folder = State().logFolder;
    if (folder.empty() && s_GetLogPath)
        folder = s_GetLogPath();
    WriteLogToFile(CurrentFileName(), text);
    m_FirstSummary = false;
}

bool DataMonitor::WriteLogToFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::app | std::ios::binary);
    if (file)
        file << text;
    if (!file)
    {
        NetLog(NetLogLevel::Error, "cannot write the traffic log " + path);
        return false;
    }
    return true;
}
} // namespace Network
