/*
 * Answers screen queries from public fields and the last cursor settings, and logs action calls as
 * text in the order they arrive. A test sets the size fields directly, runs the code under test,
 * then compares Calls() with the lines it expects. SetRequestedResolution and
 * SetCursorInsideWindow also run the base implementation, while the other actions end here.
 */
#pragma once
// Test fake: a screen manager of a settable size, refresh rate and stereo output that
// writes the actions it is asked for into a journal ("screen <operation> <argument>");
// queries are not written. Resolution requests keep the base's bookkeeping.
#include "Runtime/Graphics/ScreenManager.h"

#include <string>
#include <vector>

class RecordingScreenManager : public ScreenManager
{
public:
    explicit RecordingScreenManager(std::vector<std::string>* journal = nullptr)
        : m_Journal(journal != nullptr ? journal : &m_OwnJournal)
    {
    }

    const std::vector<std::string>& Calls() const { return *m_Journal; }
    void ClearCalls() { m_Journal->clear(); }

    int width = 640;
    int height = 480;
    int refreshRate = 60;
    bool stereoscopic = false;

    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    Resolution GetCurrentResolution() override { return Resolution{width, height, refreshRate}; }
    bool IsStereoscopic() const override { return stereoscopic; }
    bool GetShowCursor() const override { return m_ShowCursor; }
    CursorLockMode GetLockCursor() const override { return m_LockCursor; }

    bool SetRequestedResolution() override
    {
        // Runs before Record because the line carries the base's result, so anything the base
        // journals through these overrides stands ahead of it.
        const bool applied = ScreenManager::SetRequestedResolution();
        Record(std::string("screen SetRequestedResolution ") + (applied ? "1" : "0"));
        return applied;
    }
    bool SetResolutionImmediate(int w, int h, bool fullScreen, int rate) override
    {
        // Only the size reaches the journal, and width, height and refreshRate stay as they were:
        // after a request for 800x600 a default object still reports 640x480.
        Record("screen SetResolutionImmediate " + std::to_string(w) + "x" + std::to_string(h));
        return true;
    }
    void SetupDisplay(int display) override { Record("screen SetupDisplay " + std::to_string(display)); }
    void SetShowCursor(bool show) override
    {
        m_ShowCursor = show;
        Record(std::string("screen SetShowCursor ") + (show ? "1" : "0"));
    }
    void SetLockCursor(CursorLockMode mode) override
    {
        m_LockCursor = mode;
        Record("screen SetLockCursor " + std::to_string(mode));
    }
    void SetCursorInsideWindow(bool inside) override
    {
        Record(std::string("screen SetCursorInsideWindow ") + (inside ? "1" : "0"));
        ScreenManager::SetCursorInsideWindow(inside);
    }

private:
    void Record(const std::string& call) { m_Journal->push_back(call); }

    std::vector<std::string> m_OwnJournal;
    // Borrowed when the test supplies a journal, which must then outlive this object; otherwise
    // points at m_OwnJournal.
    std::vector<std::string>* m_Journal;
    bool m_ShowCursor = true;
    CursorLockMode m_LockCursor = kCursorNone;
};
