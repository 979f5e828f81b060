#pragma once
// Tree: the script face of the component on tree objects. Its data object reads as null and a
// written one is not kept (the engine tree holds none); whether it has wind is whether it names
// a wind asset.
#include "scripting-api/ComponentRef.h"

class Tree;

namespace OrvaneEngine
{
class TreeRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::Tree& Native() const;

    ObjectRef<> get_data() const;
    void set_data(const ObjectRef<>& value) const;
    bool get_hasSpeedTreeWind() const;

    static void Register();
};
} // namespace OrvaneEngine
