// The small rules of the game main view: the unread badge's text, how many recent logins the
// offline list shows, and when the next tip of the tips line is due.
#pragma once

#include <cstddef>
#include <string>

namespace VqGUI::MainView
{
constexpr const char* kUnreadOverflow = "99+";

// The badge's text for n unread messages; empty (the badge hidden) for none.
inline std::string UnreadBadgeText(int unread)
{
    if (unread <= 0)
        return std::string();
    return unread > 99 ? std::string(kUnreadOverflow) : std::to_string(unread);
}

// Three recent logins show until the player asks for all of them.
constexpr size_t kFoldedRecentCount = 3;
constexpr size_t RecentCellCount(size_t records, bool showAll)
{
    return showAll || records <= kFoldedRecentCount ? records : kFoldedRecentCount;
}

// The tips line: the first tip as soon as the tips are loaded, each next one an interval after
// the previous one has run through; none while a world broadcast is shown.
class TipRotation
{
public:
    static constexpr float kInterval = 5.0f;
    // One frame; true when the next tip is to be shown now.
    bool Step(bool worldLineShown, bool tipsLoaded, bool ranThrough, float deltaTime)
    {
        if (worldLineShown || !tipsLoaded)
            return false;
        if (ranThrough)
            m_Waiting = true;
        if (m_Due)
        {
            m_Due = false;
            m_Elapsed = 0.0f;
            m_Waiting = false;
            return true;
        }
        if (m_Waiting && deltaTime > 0.0f)
        {
            m_Elapsed += deltaTime;
            if (m_Elapsed > kInterval)
                m_Due = true;
        }
        return false;
    }
    void Restart()
    {
        m_Due = true;
        m_Waiting = false;
        m_Elapsed = 0.0f;
    }

private:
    bool m_Due = true;
    bool m_Waiting = false;
    float m_Elapsed = 0.0f;
};
} // namespace VqGUI::MainView
