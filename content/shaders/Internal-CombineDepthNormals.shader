// The camera's depth-normals texture made from the deferred paths' own buffers: the view-space
// normal (x and y scaled into 0..1) from the world-space normals buffer, and the linear depth
// over the far plane from the depth texture, encoded into blue and alpha (high byte, then low
// byte), as the depth-normals pass writes it.
Shader "Hidden/Internal-CombineDepthNormals" {
SubShader {
    Pass {
        ZTest Always
        ZWrite Off
        Cull Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _WorldToCamera;
uniform highp vec4 _ProjectionParams;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out highp vec4 fragColor;
void main()
{
    highp vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    highp float d = texture(_CameraDepthTexture, uv).r;
    highp float n = _ProjectionParams.y;
    highp float f = _ProjectionParams.z;
    highp float z = 2.0 * n * f / ((f + n) - (2.0 * d - 1.0) * (f - n));
    highp vec3 worldNormal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec2 normal = normalize(mat3(_WorldToCamera) * worldNormal).xy * 0.5 + 0.5;
    highp float depth = clamp(z / f, 0.0, 0.999);
    highp vec2 enc = fract(vec2(1.0, 255.0) * depth);
    enc.x -= enc.y / 255.0;
    // The far plane (the cleared background) keeps the clear value.
    fragColor = d >= 1.0 ? vec4(0.5, 0.5, 1.0, 1.0) : vec4(normal, enc);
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
