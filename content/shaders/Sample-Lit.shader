// The samples' lit surface, of the colour "_Color" (white unless the material says): the main
// directional light's colour times N.L over the gradient ambient (sky above, equator at the
// horizon, ground below) in the base pass, and each further light's colour times N.L added in
// its own pass: a point light's falling off over its range by the engine's attenuation texture
// at the squared distance over the squared range. With the main light's shadows the base pass
// darkens the light's share where the map says it is hidden: looked up in the map itself
// (SHADOWS_SCREEN with SHADOWS_NATIVE), or read from the screen-space texture the map was
// collected into (SHADOWS_SCREEN alone). The light pre-pass writes the normal and then adds the
// light buffer to the ambient; deferred shading writes the colour as albedo, the normal and the
// ambient as emission, and the light shaders do the rest. The caster pass writes depth, pushed
// away from the light by the light's bias so lit faces do not shadow themselves. A realtime-GI
// surface (DYNAMICLIGHTMAP_ON) takes its indirect light from the realtime lightmap at its
// realtime UVs instead of the gradient ambient, with the main light's shadow in either form
// darkening the light's share only. The meta pass draws the surface by its lightmap
// UVs for realtime GI: its colour as albedo (kept under the maximum output) and no emission.
Shader "Samples/Lit" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
}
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
uniform lowp vec4 _Color;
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
    gl_FragColor = vec4((_LightColor0.rgb * ndotl + ambient) * _Color.rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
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
    highp float atten = 1.0;
    fragColor = vec4((_LightColor0.rgb * (ndotl * atten) + ambient) * _Color.rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 orvane_AmbientSky;
uniform lowp vec4 orvane_AmbientEquator;
uniform lowp vec4 orvane_AmbientGround;
uniform highp mat4 _World2Shadow;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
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
    highp float atten = clamp(max(texture(_ShadowMapTexture, (_World2Shadow * vec4(xlv_WORLDPOS, 1.0)).xyz), _LightShadowData.x) +
                             clamp(distance(xlv_WORLDPOS, orvane_ShadowFadeCenterAndType.xyz) * _LightShadowData.z +
                                       _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
    fragColor = vec4((_LightColor0.rgb * (ndotl * atten) + ambient) * _Color.rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SHADOWS_SCREEN" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform lowp vec4 orvane_AmbientSky;
uniform lowp vec4 orvane_AmbientEquator;
uniform lowp vec4 orvane_AmbientGround;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _ScreenParams;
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
    highp float atten = texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
    fragColor = vec4((_LightColor0.rgb * (ndotl * atten) + ambient) * _Color.rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DYNAMICLIGHTMAP_ON" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord2" TexCoord2
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp vec4 orvane_DynamicLightmapST;
uniform lowp sampler2D orvane_DynamicLightmap;
uniform highp vec4 orvane_DynamicLightmap_HDR;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord2;
out highp vec3 xlv_NORMAL;
out highp vec2 xlv_DYNAMICUV;
void main()
{
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_DYNAMICUV = _glesMultiTexCoord2.xy * orvane_DynamicLightmapST.xy + orvane_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_NORMAL;
in highp vec2 xlv_DYNAMICUV;
out lowp vec4 fragColor;
void main()
{
    highp vec3 n = normalize(xlv_NORMAL);
    highp float ndotl = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    // The realtime lightmap holds all the indirect light, the environment's included, in place
    // of the gradient ambient: RGBM over the settings' range and exponent.
    lowp vec4 t = texture(orvane_DynamicLightmap, xlv_DYNAMICUV);
    highp vec3 indirect = t.rgb * orvane_DynamicLightmap_HDR.x * pow(t.a, orvane_DynamicLightmap_HDR.y);
    fragColor = vec4((_LightColor0.rgb * ndotl + indirect) * _Color.rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" "SHADOWS_NATIVE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord2" TexCoord2
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp vec4 orvane_DynamicLightmapST;
uniform lowp sampler2D orvane_DynamicLightmap;
uniform highp vec4 orvane_DynamicLightmap_HDR;
uniform highp mat4 _World2Shadow;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvane_ShadowFadeCenterAndType;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord2;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
out highp vec2 xlv_DYNAMICUV;
void main()
{
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_DYNAMICUV = _glesMultiTexCoord2.xy * orvane_DynamicLightmapST.xy + orvane_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
in highp vec2 xlv_DYNAMICUV;
out lowp vec4 fragColor;
void main()
{
    highp vec3 n = normalize(xlv_NORMAL);
    highp float ndotl = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    // The shadow darkens only the main light's share; the realtime lightmap's indirect light
    // reaches shadowed surfaces too.
    highp float atten = clamp(max(texture(_ShadowMapTexture, (_World2Shadow * vec4(xlv_WORLDPOS, 1.0)).xyz), _LightShadowData.x) +
                             clamp(distance(xlv_WORLDPOS, orvane_ShadowFadeCenterAndType.xyz) * _LightShadowData.z +
                                       _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
    lowp vec4 t = texture(orvane_DynamicLightmap, xlv_DYNAMICUV);
    highp vec3 indirect = t.rgb * orvane_DynamicLightmap_HDR.x * pow(t.a, orvane_DynamicLightmap_HDR.y);
    fragColor = vec4((_LightColor0.rgb * (ndotl * atten) + indirect) * _Color.rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord2" TexCoord2
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp vec4 orvane_DynamicLightmapST;
uniform lowp sampler2D orvane_DynamicLightmap;
uniform highp vec4 orvane_DynamicLightmap_HDR;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _ScreenParams;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord2;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
out highp vec2 xlv_DYNAMICUV;
void main()
{
    xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_WORLDPOS = (_Object2World * _glesVertex).xyz;
    xlv_DYNAMICUV = _glesMultiTexCoord2.xy * orvane_DynamicLightmapST.xy + orvane_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
in highp vec2 xlv_DYNAMICUV;
out lowp vec4 fragColor;
void main()
{
    highp vec3 n = normalize(xlv_NORMAL);
    highp float ndotl = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    // The shadow darkens only the main light's share; the realtime lightmap's indirect light
    // reaches shadowed surfaces too.
    highp float atten = texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
    lowp vec4 t = texture(orvane_DynamicLightmap, xlv_DYNAMICUV);
    highp vec3 indirect = t.rgb * orvane_DynamicLightmap_HDR.x * pow(t.a, orvane_DynamicLightmap_HDR.y);
    fragColor = vec4((_LightColor0.rgb * (ndotl * atten) + indirect) * _Color.rgb, 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles " { "#version 100" }
            SubProgram "gles3 " { "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" "SHADOWS_NATIVE" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "DYNAMICLIGHTMAP_ON" "SHADOWS_SCREEN" } "#version 300 es" }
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
uniform lowp vec4 _Color;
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
    gl_FragColor = vec4(_LightColor0.rgb * (ndotl * atten) * _Color.rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "POINT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 100
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTexture0;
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
    // The light's coordinates are over its range: the attenuation texture at the squared distance.
    highp vec3 lc = (_LightMatrix0 * vec4(xlv_WORLDPOS, 1.0)).xyz;
    highp float atten = texture2D(_LightTexture0, vec2(dot(lc, lc))).a;
    gl_FragColor = vec4(_LightColor0.rgb * (ndotl * atten) * _Color.rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 100
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTexture0;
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
    highp float atten = 1.0;
    gl_FragColor = vec4(_LightColor0.rgb * (ndotl * atten) * _Color.rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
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
    fragColor = vec4(_LightColor0.rgb * (ndotl * atten) * _Color.rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTexture0;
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
    // The light's coordinates are over its range: the attenuation texture at the squared distance.
    highp vec3 lc = (_LightMatrix0 * vec4(xlv_WORLDPOS, 1.0)).xyz;
    highp float atten = texture(_LightTexture0, vec2(dot(lc, lc))).a;
    fragColor = vec4(_LightColor0.rgb * (ndotl * atten) * _Color.rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTexture0;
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
    highp float atten = 1.0;
    fragColor = vec4(_LightColor0.rgb * (ndotl * atten) * _Color.rgb, 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles " { "#version 100" }
            SubProgram "gles " { Keywords { "POINT" } "#version 100" }
            SubProgram "gles " { Keywords { "DIRECTIONAL" } "#version 100" }
            SubProgram "gles3 " { "#version 300 es" }
            SubProgram "gles3 " { Keywords { "POINT" } "#version 300 es" }
            SubProgram "gles3 " { Keywords { "DIRECTIONAL" } "#version 300 es" }
        }
    }
    Pass {
        Tags { "LightMode"="PrePassBase" }
        ZTest LEqual
        ZWrite On
        Cull Back
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform lowp vec4 orvane_AmbientSky;
uniform lowp vec4 orvane_AmbientEquator;
uniform lowp vec4 orvane_AmbientGround;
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
out highp vec4 fragColor;
void main()
{
    fragColor = vec4(normalize(xlv_NORMAL) * 0.5 + 0.5, 0.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
        }
    }
    Pass {
        Tags { "LightMode"="PrePassFinal" }
        ZTest LEqual
        ZWrite Off
        Cull Back
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform lowp vec4 orvane_AmbientSky;
uniform lowp vec4 orvane_AmbientEquator;
uniform lowp vec4 orvane_AmbientGround;
uniform highp sampler2D _LightBuffer;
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
    highp vec3 n = normalize(xlv_NORMAL);
    highp vec3 ambient = n.y > 0.0 ? mix(orvane_AmbientEquator.rgb, orvane_AmbientSky.rgb, n.y)
                                   : mix(orvane_AmbientEquator.rgb, orvane_AmbientGround.rgb, -n.y);
    highp vec3 l = texture(_LightBuffer, gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0))).rgb;
    // The LDR buffer holds 2^-light.
    fragColor = vec4((-log2(max(l, vec3(1.0 / 65536.0))) + ambient) * _Color.rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "ORVANE_HDR_ON" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform lowp vec4 orvane_AmbientSky;
uniform lowp vec4 orvane_AmbientEquator;
uniform lowp vec4 orvane_AmbientGround;
uniform highp sampler2D _LightBuffer;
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
    highp vec3 n = normalize(xlv_NORMAL);
    highp vec3 ambient = n.y > 0.0 ? mix(orvane_AmbientEquator.rgb, orvane_AmbientSky.rgb, n.y)
                                   : mix(orvane_AmbientEquator.rgb, orvane_AmbientGround.rgb, -n.y);
    highp vec3 l = texture(_LightBuffer, gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0))).rgb;
    fragColor = vec4((l + ambient) * _Color.rgb, 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
            SubProgram "gles3 " { Keywords { "ORVANE_HDR_ON" } "#version 300 es" }
        }
    }
    Pass {
        Tags { "LightMode"="Deferred" }
        ZTest LEqual
        ZWrite On
        Cull Back
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform lowp vec4 orvane_AmbientSky;
uniform lowp vec4 orvane_AmbientEquator;
uniform lowp vec4 orvane_AmbientGround;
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
layout(location = 0) out lowp vec4 gbuffer0;
layout(location = 1) out lowp vec4 gbuffer1;
layout(location = 2) out highp vec4 gbuffer2;
layout(location = 3) out highp vec4 gbuffer3;
void main()
{
    highp vec3 n = normalize(xlv_NORMAL);
    highp vec3 ambient = n.y > 0.0 ? mix(orvane_AmbientEquator.rgb, orvane_AmbientSky.rgb, n.y)
                                   : mix(orvane_AmbientEquator.rgb, orvane_AmbientGround.rgb, -n.y);
    gbuffer0 = vec4(_Color.rgb, 1.0);
    gbuffer1 = vec4(0.0);
    gbuffer2 = vec4(n * 0.5 + 0.5, 1.0);
    // The LDR emission target multiplies the lights in: it starts at 2^-ambient.
    gbuffer3 = vec4(exp2(-ambient * _Color.rgb), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "ORVANE_HDR_ON" }
                Bind "vertex" Vertex
                Bind "normal" Normal
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp mat4 _Object2World;
uniform lowp vec4 orvane_AmbientSky;
uniform lowp vec4 orvane_AmbientEquator;
uniform lowp vec4 orvane_AmbientGround;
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
layout(location = 0) out lowp vec4 gbuffer0;
layout(location = 1) out lowp vec4 gbuffer1;
layout(location = 2) out highp vec4 gbuffer2;
layout(location = 3) out highp vec4 gbuffer3;
void main()
{
    highp vec3 n = normalize(xlv_NORMAL);
    highp vec3 ambient = n.y > 0.0 ? mix(orvane_AmbientEquator.rgb, orvane_AmbientSky.rgb, n.y)
                                   : mix(orvane_AmbientEquator.rgb, orvane_AmbientGround.rgb, -n.y);
    gbuffer0 = vec4(_Color.rgb, 1.0);
    gbuffer1 = vec4(0.0);
    gbuffer2 = vec4(n * 0.5 + 0.5, 1.0);
    gbuffer3 = vec4(ambient * _Color.rgb, 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
            SubProgram "gles3 " { Keywords { "ORVANE_HDR_ON" } "#version 300 es" }
        }
    }
    Pass {
        Name "META"
        Tags { "LightMode"="Meta" }
        ZTest Always
        ZWrite Off
        Cull Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "texcoord1" TexCoord1
                Bind "texcoord2" TexCoord2
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
uniform highp vec4 orvane_LightmapST;
uniform highp vec4 orvane_DynamicLightmapST;
uniform highp vec4 orvane_MetaVertexControl;
uniform highp vec4 orvane_MetaFragmentControl;
uniform highp float orvane_OneOverOutputBoost;
uniform highp float orvane_MaxOutputValue;
uniform highp float orvane_UseLinearSpace;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord1;
in highp vec4 _glesMultiTexCoord2;
void main()
{
    // The object laid out by its lightmap UVs in the system's texture: the baked ones when the
    // vertex control asks for them, else the realtime ones.
    highp vec2 uv = orvane_MetaVertexControl.x > 0.0
        ? _glesMultiTexCoord1.xy * orvane_LightmapST.xy + orvane_LightmapST.zw
        : _glesMultiTexCoord2.xy * orvane_DynamicLightmapST.xy + orvane_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main()
{
    // The surface's colour is its albedo and it emits nothing. The boost brightens albedo as a
    // power below one; the output stays under the maximum so the bounce always loses energy.
    highp vec3 albedo = pow(_Color.rgb, vec3(orvane_OneOverOutputBoost));
    if (orvane_UseLinearSpace > 0.0)
        albedo = pow(albedo, vec3(1.0 / 2.2));
    highp vec4 result = vec4(0.0, 0.0, 0.0, 1.0);
    if (orvane_MetaFragmentControl.x > 0.0)
        result = vec4(min(albedo, vec3(orvane_MaxOutputValue)), 1.0);
    fragColor = result;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
        }
    }
    Pass {
        Name "ShadowCaster"
        Tags { "LightMode"="ShadowCaster" }
        ZTest LEqual
        ZWrite On
        Cull Back
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
"#version 100
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvane_LightShadowBias;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
void main()
{
    highp vec4 p = glstate_matrix_mvp * _glesVertex;
    p.z += clamp(orvane_LightShadowBias.x / p.w, 0.0, 1.0);
    // A directional light's casters before its near plane still shadow: they are held on it.
    p.z = mix(p.z, max(p.z, -p.w), orvane_LightShadowBias.y);
    gl_Position = p;
}
#endif
#ifdef FRAGMENT
void main()
{
    gl_FragColor = vec4(0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvane_LightShadowBias;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main()
{
    highp vec4 p = glstate_matrix_mvp * _glesVertex;
    p.z += clamp(orvane_LightShadowBias.x / p.w, 0.0, 1.0);
    // A directional light's casters before its near plane still shadow: they are held on it.
    p.z = mix(p.z, max(p.z, -p.w), orvane_LightShadowBias.y);
    gl_Position = p;
}
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main()
{
    fragColor = vec4(0.0);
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
