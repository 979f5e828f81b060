#pragma once
// The application as an optional module: whether a running player is to be treated as
// paused. No module of this build installs one.
class IApplication
{
public:
    virtual ~IApplication() = default;
    virtual bool IsApplicationPaused() = 0;
};

IApplication* GetIApplication();
// Nothing in the engine installs an application module; tests and later hosts may.
void SetIApplication(IApplication* application);
