// The process-wide login state of the behaviours: whether the app runs signed out of the
// server on purpose. Made on first use; the login screens neither read nor set it.
#pragma once

namespace AppLogic::MainScene::Login
{
class AppLoginMgr
{
public:
    static AppLoginMgr& Instance();

    bool get_IsOffLine() const { return m_IsOffLine; }
    void set_IsOffLine(bool offline) { m_IsOffLine = offline; }

private:
    AppLoginMgr() = default;
    bool m_IsOffLine = false;
};
} // namespace AppLogic::MainScene::Login
