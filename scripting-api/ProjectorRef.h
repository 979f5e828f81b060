#pragma once
// ProjectorRef: the script face of a projector. Each frustum setter stores its value and then
// has the projector re-check all of them (a non-finite value takes the default, the far plane
// stays beyond the near one), so a script never leaves a frustum that breaks the matrices.
#include "scripting-api/ComponentRef.h"

class Projector;
namespace Orvane
{
class Material;
}

namespace OrvaneEngine
{
class ProjectorRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::Projector& Native() const;

    float get_nearClipPlane() const;
    void set_nearClipPlane(float value) const;
    float get_farClipPlane() const;
    void set_farClipPlane(float value) const;
    float get_fieldOfView() const;
    void set_fieldOfView(float value) const;
    float get_aspectRatio() const;
    void set_aspectRatio(float value) const;
    bool get_orthographic() const;
    void set_orthographic(bool value) const;
    float get_orthographicSize() const;
    void set_orthographicSize(float value) const;
    // Layers whose renderers the projector skips.
    int get_ignoreLayers() const;
    void set_ignoreLayers(int value) const;
    Orvane::Material* get_material() const;
    void set_material(Orvane::Material* value) const;

    static void Register();
};
} // namespace OrvaneEngine
