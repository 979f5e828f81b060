// The samples' sky: drawn as the sky sphere, each direction coloured from a deep blue zenith
// through a pale horizon to a brown ground.
Shader "Samples/Sky" {
SubShader {
    Tags { "Queue"="Background" }
    Pass {
        ZWrite Off
        Cull Off
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
"#version 100
uniform highp mat4 glstate_matrix_mvp;
varying highp vec3 xlv_DIR;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesMultiTexCoord0;
void main()
{
    xlv_DIR = _glesMultiTexCoord0;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
void main()
{
    highp vec3 d = normalize(xlv_DIR);
    lowp vec3 sky = d.y > 0.0 ? mix(vec3(0.8, 0.85, 0.9), vec3(0.1, 0.3, 0.8), d.y) : vec3(0.3, 0.25, 0.2);
    gl_FragColor = vec4(sky, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesMultiTexCoord0;
out highp vec3 xlv_DIR;
void main()
{
    xlv_DIR = _glesMultiTexCoord0;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_DIR;
out lowp vec4 fragColor;
void main()
{
    highp vec3 d = normalize(xlv_DIR);
    lowp vec3 sky = d.y > 0.0 ? mix(vec3(0.8, 0.85, 0.9), vec3(0.1, 0.3, 0.8), d.y) : vec3(0.3, 0.25, 0.2);
    fragColor = vec4(sky, 1.0);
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
