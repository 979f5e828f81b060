#pragma once
// What the frame loop keeps besides the controller: the probe's OpenGL ES context, which
// every display context shares.
class GlesContext;

GlesContext* OrvaneGetDataContextGLES();
