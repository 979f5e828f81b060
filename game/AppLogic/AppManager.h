// The application's own state. For now only what other managers ask of it: whether this is a
// debug build. Reached through Singleton<AppManager>.
#pragma once

namespace AppLogic
{
class AppManager
{
public:
    // True until the entry behaviour sets it from its marker file.
    bool IsDebug() const { return m_IsDebug; }
    void SetIsDebug(bool debug) { m_IsDebug = debug; }

private:
    bool m_IsDebug = true;
};
} // namespace AppLogic
