// The samples' mirror: each point shows the reflection probe's capture in the direction the
// view bounces off the surface.
Shader "Samples/Mirror" {
SubShader {
    Tags { "Queue"="Geometry" }
    Pass {
        Tags { "LightMode"="ForwardBase" }
        ZTest LEqual
        ZWrite On
        Cull Back
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 100
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform lowp samplerCube orvane_SpecCube0;
varying highp vec3 xlv_NORMAL;
varying highp vec3 xlv_WORLDPOS;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
void main()
{
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
void main()
{
    highp vec3 n = normalize(xlv_NORMAL);
    highp vec3 v = normalize(xlv_WORLDPOS - _WorldSpaceCameraPos);
    gl_FragColor = vec4(textureCube(orvane_SpecCube0, reflect(v, n)).rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec3 _WorldSpaceCameraPos;
uniform lowp samplerCube orvane_SpecCube0;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
void main()
{
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
out lowp vec4 fragColor;
void main()
{
    highp vec3 n = normalize(xlv_NORMAL);
    highp vec3 v = normalize(xlv_WORLDPOS - _WorldSpaceCameraPos);
    fragColor = vec4(texture(orvane_SpecCube0, reflect(v, n)).rgb, 1.0);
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
