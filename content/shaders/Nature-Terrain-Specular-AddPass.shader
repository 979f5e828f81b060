// A further specular splat pass: the next four layers with their highlight, added onto the
// first pass's colour where their weights are.
Shader "Hidden/TerrainEngine/Splatmap/Specular-AddPass" {
Properties {
    _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
    _Shininess ("Shininess", Range (0.03, 1)) = 0.078125
    _Control ("Control (RGBA)", 2D) = "red" {}
    _Splat3 ("Layer 3 (A)", 2D) = "white" {}
    _Splat2 ("Layer 2 (B)", 2D) = "white" {}
    _Splat1 ("Layer 1 (G)", 2D) = "white" {}
    _Splat0 ("Layer 0 (R)", 2D) = "white" {}
    _MainTex ("BaseMap (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue"="Geometry-99" "IgnoreProjector"="True" "RenderType"="Opaque" }
    Pass {
        Tags { "LightMode"="ForwardBase" }
        ZTest LEqual
        ZWrite Off
        Cull Back
        Blend One One
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 orvane_AmbientSky;
uniform lowp vec4 orvane_AmbientEquator;
uniform lowp vec4 orvane_AmbientGround;
uniform lowp vec4 _SpecColor;
uniform highp float _Shininess;
uniform lowp sampler2D _Control;
uniform highp vec4 _Control_ST;
uniform lowp sampler2D _Splat0;
uniform highp vec4 _Splat0_ST;
uniform lowp sampler2D _Splat1;
uniform highp vec4 _Splat1_ST;
uniform lowp sampler2D _Splat2;
uniform highp vec4 _Splat2_ST;
uniform lowp sampler2D _Splat3;
uniform highp vec4 _Splat3_ST;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main()
{
    lowp vec4 control = texture(_Control, xlv_TEXCOORD0 * _Control_ST.xy + _Control_ST.zw);
    lowp vec4 s0 = texture(_Splat0, xlv_TEXCOORD0 * _Splat0_ST.xy + _Splat0_ST.zw);
    lowp vec4 s1 = texture(_Splat1, xlv_TEXCOORD0 * _Splat1_ST.xy + _Splat1_ST.zw);
    lowp vec4 s2 = texture(_Splat2, xlv_TEXCOORD0 * _Splat2_ST.xy + _Splat2_ST.zw);
    lowp vec4 s3 = texture(_Splat3, xlv_TEXCOORD0 * _Splat3_ST.xy + _Splat3_ST.zw);
    lowp vec3 albedo = control.r * s0.rgb + control.g * s1.rgb + control.b * s2.rgb + control.a * s3.rgb;
    // Each layer's alpha is its gloss.
    lowp float gloss = control.r * s0.a + control.g * s1.a + control.b * s2.a + control.a * s3.a;
    highp vec3 n = normalize(xlv_NORMAL);
    highp vec3 l = normalize(_WorldSpaceLightPos0.xyz);
    highp vec3 v = normalize(_WorldSpaceCameraPos - xlv_WORLDPOS);
    highp vec3 h = normalize(l + v);
    lowp vec3 ambient = n.y > 0.0 ? mix(orvane_AmbientEquator.rgb, orvane_AmbientSky.rgb, n.y)
                                  : mix(orvane_AmbientEquator.rgb, orvane_AmbientGround.rgb, -n.y);
    highp float ndotl = max(0.0, dot(n, l));
    highp float ndoth = max(0.0, dot(n, h));
    highp vec3 specular = _SpecColor.rgb * pow(ndoth, max(_Shininess, 0.03) * 128.0) * gloss * ndotl;
    fragColor = vec4(albedo * (_LightColor0.rgb * ndotl + ambient) + _LightColor0.rgb * specular, 1.0);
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
