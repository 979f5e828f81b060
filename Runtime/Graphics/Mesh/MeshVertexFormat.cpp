#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include "Runtime/GfxDevice/GfxBuffer.h"

#include <map>
#include <memory>

namespace
{
class LayoutVertexDeclaration : public VertexDeclaration
{
public:
    explicit LayoutVertexDeclaration(const VertexChannelsInfo& channels) : m_Channels(channels) {}
    VertexChannelsInfo m_Channels;
};

std::map<VertexChannelsInfo, std::unique_ptr<LayoutVertexDeclaration>>& VertexDeclarationsByLayout()
{
    static std::map<VertexChannelsInfo, std::unique_ptr<LayoutVertexDeclaration>> s_Declarations;
    return s_Declarations;
}
} // namespace

VertexDeclaration* MeshVertexFormatManager::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    auto& declarations = VertexDeclarationsByLayout();
    auto it = declarations.find(channels);
    if (it == declarations.end())
        it = declarations.emplace(channels, std::make_unique<LayoutVertexDeclaration>(channels)).first;
    return it->second.get();
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    static MeshVertexFormatManager s_Manager;
    return s_Manager;
}
