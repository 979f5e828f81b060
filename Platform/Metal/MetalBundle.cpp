/*
 * Builds the table that maps descriptor class names to factories and looks classes up in it. The
 * factories return the common base type, so a caller casts the new object to the descriptor type
 * it wants, as NewObject does.
 */
#include "Platform/Metal/MetalBundle.h"

namespace mtl
{
namespace
{
// Each instance is a plain function, which is what the bare function pointer in Class can hold.
// The caller owns the object returned.
template<class T>
Object* MakeDescriptorObject()
{
    return new T();
}
} // namespace

Bundle::Bundle()
{
    const std::pair<const char*, Class::Factory> classes[] = {
        {"MTLDepthStencilDescriptor", &MakeDescriptorObject<DepthStencilDescriptor>},
        {"MTLStencilDescriptor", &MakeDescriptorObject<StencilDescriptor>},
        {"MTLRenderPipelineDescriptor", &MakeDescriptorObject<RenderPipelineDescriptor>},
        {"MTLRenderPipelineColorAttachmentDescriptor", &MakeDescriptorObject<RenderPipelineColorAttachmentDescriptor>},
        {"MTLRenderPassDescriptor", &MakeDescriptorObject<RenderPassDescriptor>},
        {"MTLRenderPassAttachmentDescriptor", &MakeDescriptorObject<RenderPassAttachmentDescriptor>},
        {"MTLRenderPassColorAttachmentDescriptor", &MakeDescriptorObject<RenderPassColorAttachmentDescriptor>},
        {"MTLRenderPassDepthAttachmentDescriptor", &MakeDescriptorObject<RenderPassDepthAttachmentDescriptor>},
        {"MTLRenderPassStencilAttachmentDescriptor", &MakeDescriptorObject<RenderPassStencilAttachmentDescriptor>},
        {"MTLSamplerDescriptor", &MakeDescriptorObject<SamplerDescriptor>},
        {"MTLVertexDescriptor", &MakeDescriptorObject<VertexDescriptor>},
        {"MTLVertexAttributeDescriptor", &MakeDescriptorObject<VertexAttributeDescriptor>},
        {"MTLVertexBufferLayoutDescriptor", &MakeDescriptorObject<VertexBufferLayoutDescriptor>},
        {"MTLTextureDescriptor", &MakeDescriptorObject<TextureDescriptor>},
    };
    for (const auto& [name, factory] : classes)
        m_Classes.emplace(name, Class(name, factory));
}

const Class* Bundle::ClassNamed(const std::string& name) const
{
    auto it = m_Classes.find(name);
    // The pointer leads into the map, whose entries do not move, so it stays valid until this
    // class is removed or the bundle is destroyed.
    return it == m_Classes.end() ? nullptr : &it->second;
}
} // namespace mtl
