// Moves the renderers of its object and children to one render queue (3600 unless set), once,
// on its first update: each renderer then draws with a material instance of its own.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/RendererRef.h"

#include <vector>

struct MonoImage;
struct MonoClass;

class RenderQueueModifier : public OrvaneEngine::MonoBehaviour
{
public:
    void Start();
    void Update();

    int renderQueue = 3600;

    static MonoClass* Register(MonoImage* image);

private:
    std::vector<OrvaneEngine::RendererRef> m_Renderers;
};
