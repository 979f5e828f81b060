// Distant patches of a specular terrain: the base map, its alpha the blended gloss, under the
// terrain's specular colour and shininess.
Shader "Hidden/TerrainEngine/Splatmap/Specular-Base" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
    _Shininess ("Shininess", Range (0.03, 1)) = 0.078125
    _MainTex ("Base (RGB) Gloss (A)", 2D) = "white" {}
    _SpecularTex ("Specular (RGB)", 2D) = "black" {}
}
SubShader {
    Tags { "Queue"="Geometry-100" "RenderType"="Opaque" }
    Pass {
        Tags { "LightMode"="ForwardBase" }
        ZTest LEqual
        ZWrite On
        Cull Back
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
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_ST;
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
    lowp vec4 base = texture(_MainTex, xlv_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw);
    lowp vec3 albedo = base.rgb * _Color.rgb;
    // The base map's alpha is the blended layers' gloss.
    lowp float gloss = base.a;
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
