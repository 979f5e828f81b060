#pragma once
// OrvaneEngine.iOS.OnDemandResources and its request: a script asks for the resources of some
// tags and waits on the request as on any AsyncOperation. The request holds its own reference
// of the native request until Dispose; after it every member raises the object-disposed
// exception naming "OnDemandResourcesRequest".
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <string>
#include <vector>

class OnDemandResourcesRequest;

namespace OrvaneEngine::iOS
{
struct OnDemandResourcesRequest : OrvaneEngine::AsyncOperation
{
    ~OnDemandResourcesRequest() override;

    // Null when the request finished without an error text.
    ScriptRef<MonoString> get_error() const;
    float get_loadingPriority() const;
    void set_loadingPriority(float value) const;
    std::string GetResourcePath(const std::string& resourceName) const;
    // Releases the native request once; safe to repeat.
    void Dispose();

    ::OnDemandResourcesRequest* m_Handle = nullptr;
};

struct OnDemandResources
{
    // The player setting "useOnDemandResources".
    static bool get_enabled();
    static ScriptRef<OnDemandResourcesRequest> PreloadAsync(const std::vector<std::string>& tags);
    static void Register();
};
} // namespace OrvaneEngine::iOS
