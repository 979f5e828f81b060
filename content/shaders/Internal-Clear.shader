// Clears by drawing: pass i writes the buffers named by the bits of i (1 colour, 2 depth,
// 4 stencil) with the quad's vertex colour, depth and stencil reference 0.
Shader "Hidden/InternalClear" {
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ColorMask 0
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
    Pass {
        ZTest Always
        Cull Off
        ColorMask RGBA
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
    Pass {
        ZTest Always
        Cull Off
        ColorMask 0
        ZWrite On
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
    Pass {
        ZTest Always
        Cull Off
        ColorMask RGBA
        ZWrite On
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
    Pass {
        ZTest Always
        Cull Off
        ColorMask 0
        ZWrite Off
        Stencil { Ref 0 Comp Always Pass Replace }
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
    Pass {
        ZTest Always
        Cull Off
        ColorMask RGBA
        ZWrite Off
        Stencil { Ref 0 Comp Always Pass Replace }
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
    Pass {
        ZTest Always
        Cull Off
        ColorMask 0
        ZWrite On
        Stencil { Ref 0 Comp Always Pass Replace }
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
    Pass {
        ZTest Always
        Cull Off
        ColorMask RGBA
        ZWrite On
        Stencil { Ref 0 Comp Always Pass Replace }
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
