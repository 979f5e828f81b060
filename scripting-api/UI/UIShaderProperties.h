#pragma once
// The property and keyword names the UI shader declares; the stencil masks set them on the
// material variants they make, and the default UI material's shader declares them all.
namespace OrvaneEngine::UI::UIShaderProperties
{
inline constexpr const char* kStencil = "_Stencil";
inline constexpr const char* kStencilOp = "_StencilOp";
inline constexpr const char* kStencilComp = "_StencilComp";
inline constexpr const char* kStencilReadMask = "_StencilReadMask";
inline constexpr const char* kStencilWriteMask = "_StencilWriteMask";
inline constexpr const char* kColorMask = "_ColorMask";
// Optional: 1 on the variants that write the stencil.
inline constexpr const char* kUseClipRect = "_StencilWrites";
inline constexpr const char* kStencilWriteKeyword = "ORVANE_UI_STENCIL_WRITE";
inline constexpr const char* kMainTex = "_MainTex";
inline constexpr const char* kAlphaClipKeyword = "ORVANE_UI_ALPHACLIP";
} // namespace OrvaneEngine::UI::UIShaderProperties
