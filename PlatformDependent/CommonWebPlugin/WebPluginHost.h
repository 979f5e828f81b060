#pragma once
// The web plugin's answer to the engine's web stream host (Runtime/Misc/WebStreamHost.h): its
// streams, its cache folder names and its messages to scripts. The shell registers it at
// start-up; a test or tool that downloads bundles without the shell registers it itself.
class WebStreamHost;

WebStreamHost& GetWebPluginHost();

// Registers the web plugin's host while it lives.
class ScopedWebPluginHost
{
public:
    ScopedWebPluginHost();
    ~ScopedWebPluginHost();
    ScopedWebPluginHost(const ScopedWebPluginHost&) = delete;
    ScopedWebPluginHost& operator=(const ScopedWebPluginHost&) = delete;
};
