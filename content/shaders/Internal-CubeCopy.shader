// Copies one level of a cube texture: each face's quad carries the cube directions of that
// face, and _MainTex is sampled along them at level _Level (fractional levels blend two).
Shader "Hidden/CubeCopy" {
Properties {
    _MainTex ("Cube", Cube) = "" {}
    _Level ("Level", Float) = 0
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
"#version 100
uniform highp mat4 glstate_matrix_mvp;
uniform lowp samplerCube _MainTex;
uniform highp float _Level;
varying highp vec3 xlv_TEXCOORD0;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
precision highp float;
void main()
{
    gl_FragColor = textureCube(_MainTex, xlv_TEXCOORD0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp samplerCube _MainTex;
uniform highp float _Level;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec3 xlv_TEXCOORD0;
void main()
{
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
precision highp float;
in highp vec3 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main()
{
    fragColor = textureLod(_MainTex, xlv_TEXCOORD0, _Level);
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
