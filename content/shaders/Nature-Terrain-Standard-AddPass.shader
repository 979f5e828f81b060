// A further metallic/smoothness splat pass: the next four layers, added onto the first pass's
// colour where their weights are.
Shader "Hidden/TerrainEngine/Splatmap/Standard-AddPass" {
Properties {
    _Metallic0 ("Metallic 0", Range(0.0, 1.0)) = 0.0
    _Metallic1 ("Metallic 1", Range(0.0, 1.0)) = 0.0
    _Metallic2 ("Metallic 2", Range(0.0, 1.0)) = 0.0
    _Metallic3 ("Metallic 3", Range(0.0, 1.0)) = 0.0
    _Smoothness0 ("Smoothness 0", Range(0.0, 1.0)) = 1.0
    _Smoothness1 ("Smoothness 1", Range(0.0, 1.0)) = 1.0
    _Smoothness2 ("Smoothness 2", Range(0.0, 1.0)) = 1.0
    _Smoothness3 ("Smoothness 3", Range(0.0, 1.0)) = 1.0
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
uniform lowp float _Metallic0;
uniform lowp float _Metallic1;
uniform lowp float _Metallic2;
uniform lowp float _Metallic3;
uniform lowp float _Smoothness0;
uniform lowp float _Smoothness1;
uniform lowp float _Smoothness2;
uniform lowp float _Smoothness3;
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
    // Smoothness is the layer's value times its texture's alpha (1 where the texture has none, the
    // value then being the layer's own); metallic blends the albedo into the reflection.
    lowp float metallic = dot(control, vec4(_Metallic0, _Metallic1, _Metallic2, _Metallic3));
    lowp float smoothness = dot(control, vec4(_Smoothness0 * s0.a, _Smoothness1 * s1.a, _Smoothness2 * s2.a,
                                              _Smoothness3 * s3.a));
    highp vec3 n = normalize(xlv_NORMAL);
    highp vec3 l = normalize(_WorldSpaceLightPos0.xyz);
    highp vec3 v = normalize(_WorldSpaceCameraPos - xlv_WORLDPOS);
    highp vec3 h = normalize(l + v);
    lowp vec3 ambient = n.y > 0.0 ? mix(orvane_AmbientEquator.rgb, orvane_AmbientSky.rgb, n.y)
                                  : mix(orvane_AmbientEquator.rgb, orvane_AmbientGround.rgb, -n.y);
    highp float ndotl = max(0.0, dot(n, l));
    highp float ndoth = max(0.0, dot(n, h));
    lowp vec3 diffuseColor = albedo * (1.0 - metallic);
    lowp vec3 specColor = mix(vec3(0.04) * dot(control, vec4(1.0)), albedo, metallic);
    highp float power = exp2(10.0 * smoothness + 1.0);
    highp vec3 specular = specColor * pow(ndoth, power) * ((power + 2.0) / 8.0) * ndotl;
    fragColor = vec4(diffuseColor * (_LightColor0.rgb * ndotl + ambient) + _LightColor0.rgb * specular, 1.0);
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
