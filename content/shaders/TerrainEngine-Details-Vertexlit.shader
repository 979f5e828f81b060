// Detail meshes that keep still (rocks, stumps): the atlas texture times the instance colour,
// lit by their own turned normals, cut out by alpha and faded towards the view distance.
Shader "Hidden/TerrainEngine/Details/Vertexlit" {
Properties {
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _Cutoff ("Alpha cutoff", Range(0, 1)) = 0.375
    _WavingTint ("Fade Color", Color) = (0.7, 0.6, 0.5, 0)
    _WaveAndDistance ("Wave and distance", Vector) = (12, 3.6, 1, 1)
    _CameraPosition ("Camera position", Vector) = (0, 0, 0, 0.0001)
    _maxDistanceSqr ("Squared view distance", Float) = 6400
}
SubShader {
    Tags { "Queue"="Geometry+200" "RenderType"="Opaque" }
    Pass {
        Tags { "LightMode"="ForwardBase" }
        ZTest LEqual
        ZWrite On
        Cull Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 orvane_AmbientSky;
uniform lowp vec4 orvane_AmbientEquator;
uniform lowp vec4 orvane_AmbientGround;
uniform lowp sampler2D _MainTex;
uniform lowp float _Cutoff;
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
uniform highp vec4 _CameraPosition;
uniform highp float _maxDistanceSqr;
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
out lowp vec4 xlv_COLOR;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
// The instance's top (vertex alpha 1) sways along x and z with the wave phase and the ground
// position; its foot (alpha 0) stays where it grew. The tint blends in where it sways most.
highp vec4 Wave(highp vec4 vertex, inout lowp vec4 color, highp vec2 ground)
{
    highp float phase = _WaveAndDistance.x * 6.2831853 + dot(ground, vec2(1.3, 0.7)) * _WaveAndDistance.y;
    highp float sway = sin(phase) * _WaveAndDistance.z * color.a * 0.05;
    vertex.xz += vec2(sway, sway * 0.5);
    color.rgb = mix(color.rgb, color.rgb * _WavingTint.rgb * 2.0, clamp(abs(sway) * 4.0, 0.0, 1.0));
    return vertex;
}
// 1 near the camera, falling to 0 at the view distance.
highp float DistanceFade(highp vec3 position)
{
    highp vec3 offset = position - _CameraPosition.xyz;
    return clamp(2.0 * (1.0 - dot(offset, offset) * _CameraPosition.w), 0.0, 1.0);
}
void main()
{
    lowp vec4 color = _glesColor;
    color.a = DistanceFade(_glesVertex.xyz);
    xlv_COLOR = color;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_NORMAL = _glesNormal;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
out lowp vec4 fragColor;
void main()
{
    lowp vec4 color = texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
    if (color.a < _Cutoff)
        discard;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp vec3 ambient = n.y > 0.0 ? mix(orvane_AmbientEquator.rgb, orvane_AmbientSky.rgb, n.y)
                                  : mix(orvane_AmbientEquator.rgb, orvane_AmbientGround.rgb, -n.y);
    highp float ndotl = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    fragColor = vec4(color.rgb * (_LightColor0.rgb * ndotl + ambient), 1.0);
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
