#pragma once
// BillboardRenderer: the script face of the renderer that draws one billboard asset.
#include "scripting-api/ObjectRef.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/Wind/BillboardAsset.h"

class BillboardRenderer;

namespace OrvaneEngine
{
class BillboardRendererRef : public RendererRef
{
public:
    using RendererRef::RendererRef;
    ::BillboardRenderer& Native() const;

    ObjectRef<BillboardAsset> get_billboard() const;
    void set_billboard(const ObjectRef<BillboardAsset>& value) const;

    static void Register();
};
} // namespace OrvaneEngine
