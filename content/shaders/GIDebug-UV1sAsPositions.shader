// The GI debug overlay's UV wireframe: each vertex placed at its lightmap UVs (the baked ones,
// texture coordinate 1, when _StaticUV1 is set, else the realtime ones, texture coordinate 2)
// through that lightmap's scale-and-offset, in _Color.
Shader "Hidden/GIDebug/UV1sAsPositions" {
Properties {
    _Color ("Color", Color) = (1, 1, 1, 1)
    _StaticUV1 ("Static UV1", Float) = 0
}
SubShader {
    Pass {
        Cull Off
        ZTest Always
        ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "texcoord1" TexCoord1
                Bind "texcoord2" TexCoord2
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvane_LightmapST;
uniform highp vec4 orvane_DynamicLightmapST;
uniform highp float _StaticUV1;
uniform lowp vec4 _Color;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord1;
in highp vec4 _glesMultiTexCoord2;
void main()
{
    highp vec2 uv = _StaticUV1 > 0.5 ? _glesMultiTexCoord1.xy * orvane_LightmapST.xy + orvane_LightmapST.zw
                                     : _glesMultiTexCoord2.xy * orvane_DynamicLightmapST.xy + orvane_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main()
{
    fragColor = _Color;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
        }
    }
}
}
