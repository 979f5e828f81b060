#pragma once
// The sRGB transfer functions, in float with powf. Values at or above 1 follow a plain power
// curve, so HDR values keep growing; 1 maps to exactly 1 both ways.
struct ColorRGBAf;

float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
// Red, green and blue converted; alpha copied unchanged.
ColorRGBAf GammaToLinearSpace(const ColorRGBAf& color);
ColorRGBAf LinearToGammaSpace(const ColorRGBAf& color);

// The piecewise-linear pair: gamma knots 0.25, 0.375 and 0.75 map to linear 0.0625, 0.125 and
// 0.5 and back; above 1 the plain power curves. Alpha is copied unchanged.
ColorRGBAf GammaToLinearSpaceXenon(const ColorRGBAf& color);
ColorRGBAf LinearToGammaSpaceXenon(const ColorRGBAf& color);
