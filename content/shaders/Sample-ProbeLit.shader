// The samples' probe-lit surface, for objects that are not lightmapped and take their indirect
// light from the light probes: "_Color" times the main directional light's colour times N.L
// plus the probes' harmonics (the constant and linear bands the engine hands over as
// "orvane_SHAr/g/b", x, y, z and constant) at the normal. Without a probe asset the engine hands
// the ambient's harmonics instead. The harmonics hold linear light (the bake converts what it
// reads to linear), so in gamma colour space, where the colour and the light are gamma values,
// the probes' light is converted to gamma before it is added; the colour space's grey (0.5 in
// gamma space, about 0.214 in linear) tells which space the frame is drawn in.
Shader "Samples/Probe Lit" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
}
SubShader {
    Tags { "Queue"="Geometry" "RenderType"="Opaque" }
    Pass {
        Tags { "LightMode"="ForwardBase" }
        ZTest LEqual
        ZWrite On
        Cull Back
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp vec4 orvane_SHAr;
uniform highp vec4 orvane_SHAg;
uniform highp vec4 orvane_SHAb;
uniform lowp vec4 _Color;
uniform highp vec4 orvane_ColorSpaceGrey;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_NORMAL;
void main()
{
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_NORMAL;
out lowp vec4 fragColor;
void main()
{
    highp vec4 n = vec4(normalize(xlv_NORMAL), 1.0);
    highp vec3 probes = max(vec3(dot(orvane_SHAr, n), dot(orvane_SHAg, n), dot(orvane_SHAb, n)), vec3(0.0));
    if (orvane_ColorSpaceGrey.x > 0.3)
        probes = max(1.055 * pow(probes, vec3(0.416666667)) - 0.055, vec3(0.0));
    highp float ndotl = max(0.0, dot(n.xyz, normalize(_WorldSpaceLightPos0.xyz)));
    fragColor = vec4(_Color.rgb * (_LightColor0.rgb * ndotl + probes), 1.0);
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
