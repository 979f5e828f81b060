/*
 * Looks up a declaration by channel layout and has the derived class make it on a miss; the cache
 * owns it until Clear.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

VertexDeclaration* VertexDeclarationCache::GetVertexDecl(const VertexChannelsInfo& channels)
{
    auto found = m_Declarations.find(channels);
    if (found != m_Declarations.end())
        return found->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(channels);
    m_Declarations.emplace(channels, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    // Pointers handed out earlier are dead after this.
    for (auto& entry : m_Declarations)
        DestroyVertexDeclaration(entry.second);
    m_Declarations.clear();
}
