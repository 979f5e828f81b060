// The samples' lit surface: the main directional light's colour times N.L over the gradient
// ambient (sky above, equator at the horizon, ground below) in the base pass, and each further
// light's colour times N.L, falling to nothing at its range, added in its own pass.
Shader "Samples/Lit" {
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
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 orvane_AmbientSky;
uniform lowp vec4 orvane_AmbientEquator;
uniform lowp vec4 orvane_AmbientGround;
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
    lowp vec3 ambient = n.y > 0.0 ? mix(orvane_AmbientEquator.rgb, orvane_AmbientSky.rgb, n.y)
                                  : mix(orvane_AmbientEquator.rgb, orvane_AmbientGround.rgb, -n.y);
    highp float ndotl = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    gl_FragColor = vec4(_LightColor0.rgb * ndotl + ambient, 1.0);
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
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 orvane_AmbientSky;
uniform lowp vec4 orvane_AmbientEquator;
uniform lowp vec4 orvane_AmbientGround;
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
    lowp vec3 ambient = n.y > 0.0 ? mix(orvane_AmbientEquator.rgb, orvane_AmbientSky.rgb, n.y)
                                  : mix(orvane_AmbientEquator.rgb, orvane_AmbientGround.rgb, -n.y);
    highp float ndotl = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    fragColor = vec4(_LightColor0.rgb * ndotl + ambient, 1.0);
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
        Tags { "LightMode"="ForwardAdd" }
        ZTest LEqual
        ZWrite Off
        Cull Back
        Blend One One
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 100
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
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
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w;
    highp float ndotl = max(0.0, dot(n, normalize(toLight)));
    highp vec3 lc = (_LightMatrix0 * vec4(xlv_WORLDPOS, 1.0)).xyz;
    highp float atten = clamp(1.0 - dot(lc, lc), 0.0, 1.0);
    gl_FragColor = vec4(_LightColor0.rgb * (ndotl * atten), 1.0);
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
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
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
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w;
    highp float ndotl = max(0.0, dot(n, normalize(toLight)));
    highp vec3 lc = (_LightMatrix0 * vec4(xlv_WORLDPOS, 1.0)).xyz;
    highp float atten = clamp(1.0 - dot(lc, lc), 0.0, 1.0);
    fragColor = vec4(_LightColor0.rgb * (ndotl * atten), 1.0);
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
