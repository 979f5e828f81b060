// The samples' baked-lightmap surface: with a lightmap (LIGHTMAP_ON) the colour is the lightmap
// at the renderer's lightmap UVs (the second UV set through its scale-offset), decoded by the
// settings' decode values; without one it is black, so a renderer that lost its lightmap shows.
Shader "Samples/Lightmapped" {
SubShader {
    Tags { "Queue"="Geometry" "RenderType"="Opaque" }
    Pass {
        Tags { "LightMode"="ForwardBase" }
        ZTest LEqual
        ZWrite On
        Cull Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main()
{
    fragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "LIGHTMAP_ON" }
                Bind "vertex" Vertex
                Bind "texcoord1" TexCoord1
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvane_LightmapST;
uniform lowp sampler2D orvane_Lightmap;
uniform highp vec4 orvane_Lightmap_HDR;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord1;
out highp vec2 xlv_LIGHTMAPUV;
void main()
{
    xlv_LIGHTMAPUV = _glesMultiTexCoord1.xy * orvane_LightmapST.xy + orvane_LightmapST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec2 xlv_LIGHTMAPUV;
out lowp vec4 fragColor;
void main()
{
    fragColor = vec4(texture(orvane_Lightmap, xlv_LIGHTMAPUV).rgb * orvane_Lightmap_HDR.x, 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
            SubProgram "gles3 " { Keywords { "LIGHTMAP_ON" } "#version 300 es" }
        }
    }
}
}
