#pragma once
// The device's vertex declarations, one per distinct channel layout: equal layouts share a
// declaration. Each device makes and destroys its own kind of declaration.
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <cstddef>
#include <map>

class VertexDeclaration;

class VertexDeclarationCache
{
public:
    virtual ~VertexDeclarationCache() = default;

    // The declaration of the layout, created on first use.
    VertexDeclaration* GetVertexDecl(const VertexChannelsInfo& channels);
    // Destroys every declaration; a derived cache calls it from its destructor, while its
    // DestroyVertexDeclaration still runs.
    void Clear();
    size_t Count() const { return m_Declarations.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    std::map<VertexChannelsInfo, VertexDeclaration*> m_Declarations;
};
