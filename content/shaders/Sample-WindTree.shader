// The samples' wind tree: the plain lit texture of an LOD-group tree's mesh levels, swayed by the
// tree's wind. The terrain (or the tree's own component) hands the wind each frame as the
// "_ST_Wind*" vectors; a material whose "_WindQuality" is 0 draws the tree still. The sway is the
// whole tree's bend: it grows with the height above the foot (scaled by the wind's global height
// and raised to its exponent), leans along the wind by its global distance and strength, and
// breathes with the wind's first oscillation time.
Shader "Samples/Wind Tree" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
    _WindQuality ("Wind Quality", Float) = 1
}
SubShader {
    Tags { "Queue"="Geometry" "RenderType"="Opaque" }
    Pass {
        Tags { "LightMode"="ForwardBase" }
        ZTest LEqual
        ZWrite On
        Cull Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 orvane_AmbientSky;
uniform lowp vec4 orvane_AmbientEquator;
uniform lowp vec4 orvane_AmbientGround;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _MainTex_ST;
uniform lowp vec4 _Color;
uniform highp float _WindQuality;
uniform highp vec4 _ST_WindVector;
uniform highp vec4 _ST_WindGlobal;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
out highp vec3 xlv_NORMAL;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    highp vec3 p = _glesVertex.xyz;
    if (_WindQuality > 0.0)
    {
        // The wind blows in world space; the tree's rotation (and uniform scale) is undone by the
        // transpose, and the direction renormalised.
        highp vec3 along = transpose(mat3(_Object2World)) * _ST_WindVector.xyz;
        highp float length2 = dot(along.xz, along.xz);
        along = length2 > 0.0 ? along / sqrt(length2) : vec3(0.0);
        highp float h = pow(max(p.y, 0.0) * _ST_WindGlobal.z, max(_ST_WindGlobal.w, 0.0001));
        highp float lean = _ST_WindGlobal.y * _ST_WindVector.w * h * (0.75 + 0.25 * sin(_ST_WindGlobal.x));
        p.xz += along.xz * lean;
    }
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_NORMAL;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main()
{
    lowp vec3 albedo = texture(_MainTex, xlv_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw).rgb * _Color.rgb;
    highp vec3 n = normalize(xlv_NORMAL);
    lowp vec3 ambient = n.y > 0.0 ? mix(orvane_AmbientEquator.rgb, orvane_AmbientSky.rgb, n.y)
                                  : mix(orvane_AmbientEquator.rgb, orvane_AmbientGround.rgb, -n.y);
    highp float ndotl = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    fragColor = vec4(albedo * (_LightColor0.rgb * ndotl + ambient), 1.0);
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
