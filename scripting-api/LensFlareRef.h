#pragma once
// Lens flares from scripts: the Flare asset (made empty by its constructor, edited by tools
// only), the LensFlare component that shows one at its game object and the FlareLayer that
// makes a camera draw them. The component's setters go through the native ones, which keep the
// flare manager's entry current.
#include "scripting-api/Color.h"
#include "scripting-api/ComponentRef.h"

class Flare;
class LensFlare;

namespace OrvaneEngine
{
class Flare : public Object
{
public:
    // A new, empty flare asset bound to this object.
    Flare();
    // The null-reference exception once the asset is destroyed.
    ::Flare& Native() const;
};

class LensFlareRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::LensFlare& Native() const;

    ::Flare* get_flare() const;
    void set_flare(::Flare* value) const;
    float get_brightness() const;
    void set_brightness(float value) const;
    float get_fadeSpeed() const;
    void set_fadeSpeed(float value) const;
    Color get_color() const;
    void set_color(const Color& value) const;

    static void Register();
};

// A behaviour with no members of its own.
class FlareLayerRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    static void Register();
};
} // namespace OrvaneEngine
