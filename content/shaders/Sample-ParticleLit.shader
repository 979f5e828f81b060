// The samples' lit particles: the vertex colour times the texture, times the sky ambient plus
// the main directional light's colour by N.L of the particle's normal (unnormalised as the
// geometry writes it, normalised per fragment: a bent billboard normal shades its corners
// apart), alpha blended; it writes depth, so a mesh particle's near faces hide its far ones.
Shader "Samples/ParticleLit" {
Properties {
    _MainTex ("Particle Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Pass {
        Tags { "LightMode"="ForwardBase" }
        Cull Off
        Lighting Off
        ZWrite On
        ZTest LEqual
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "color" Color
                Bind "texcoord" TexCoord0
"#version 100
uniform highp mat4 glstate_matrix_mvp;
uniform sampler2D _MainTex;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 orvane_AmbientSky;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec3 xlv_NORMAL;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute mediump vec4 _glesMultiTexCoord0;
attribute highp vec3 _glesNormal;
void main()
{
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
void main()
{
    lowp vec4 color = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
    highp vec3 n = xlv_NORMAL;
    highp float len = length(n);
    highp float ndotl = len > 0.0 ? max(0.0, dot(n / len, normalize(_WorldSpaceLightPos0.xyz))) : 1.0;
    color.rgb *= orvane_AmbientSky.rgb + _LightColor0.rgb * ndotl;
    gl_FragColor = color;
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "color" Color
                Bind "texcoord" TexCoord0
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp sampler2D _MainTex;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 orvane_AmbientSky;
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in mediump vec4 _glesMultiTexCoord0;
in highp vec3 _glesNormal;
out lowp vec4 xlv_COLOR;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
void main()
{
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
in mediump vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
out lowp vec4 fragColor;
void main()
{
    lowp vec4 color = texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
    highp vec3 n = xlv_NORMAL;
    highp float len = length(n);
    highp float ndotl = len > 0.0 ? max(0.0, dot(n / len, normalize(_WorldSpaceLightPos0.xyz))) : 1.0;
    color.rgb *= orvane_AmbientSky.rgb + _LightColor0.rgb * ndotl;
    fragColor = color;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles " { "#version 100" }
            SubProgram "gles3 " { "#version 300 es" }
        }
    }
}
}
