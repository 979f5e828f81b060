// Debug lines in their vertex colours, unlit and unblended. _DepthTest is the depth comparison
// (0 switches the test off, so the lines show through everything; 4, the default, is
// less-or-equal).
Shader "Hidden/Internal-Lines" {
Properties {
    _DepthTest ("Depth Test", Int) = 4
}
SubShader {
    Pass {
        ZTest [_DepthTest]
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
"#version 100
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 xlv_COLOR;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
void main()
{
    gl_FragColor = xlv_COLOR;
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "color" Color
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main()
{
    xlv_COLOR = _glesColor;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 fragColor;
void main()
{
    fragColor = xlv_COLOR;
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
