// The GI debug overlay's texture: _MainTex at the quad's texture coordinates (through the
// lightmap scale-and-offset), RGBM-decoded with _Decode_HDR.x as the range when it is positive,
// and taken to linear when _ConvertToLinearSpace is set. Drawn opaque.
Shader "Hidden/GIDebug/TextureUV" {
Properties {
    _MainTex ("Texture", 2D) = "white" {}
    _Decode_HDR ("Decode", Vector) = (-1, 1, 0, 0)
    _ConvertToLinearSpace ("Linear", Float) = 0
    _StaticUV1 ("Static UV1", Float) = 0
}
SubShader {
    Pass {
        Cull Off
        ZTest Always
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvane_LightmapST;
uniform highp vec4 orvane_DynamicLightmapST;
uniform highp float _StaticUV1;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _Decode_HDR;
uniform highp float _ConvertToLinearSpace;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec4 st = _StaticUV1 > 0.5 ? orvane_LightmapST : orvane_DynamicLightmapST;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * st.xy + st.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main()
{
    highp vec4 t = texture(_MainTex, xlv_TEXCOORD0);
    highp vec3 rgb = _Decode_HDR.x > 0.0 ? t.rgb * _Decode_HDR.x * pow(t.a, _Decode_HDR.y) : t.rgb;
    if (_ConvertToLinearSpace > 0.5)
        rgb = pow(rgb, vec3(2.2));
    fragColor = vec4(rgb, 1.0);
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
