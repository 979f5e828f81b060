#pragma once
// A camera's depth and depth-normals textures: drawn before the camera's main render when its
// depth texture mode (or screen-space shadows, or a deferred path without packed depth-stencil
// targets) asks for them, published to shaders as "_CameraDepthTexture" and
// "_CameraDepthNormalsTexture", and given back to the pool after the render. The camera's
// methods live in CameraDepthTexture.cpp.

class Shader;

// "Hidden/Camera-DepthNormalTexture", or null when it is missing or not supported here.
Shader* GetCameraDepthNormalsTextureShader();
