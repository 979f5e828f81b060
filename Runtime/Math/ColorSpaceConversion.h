#pragma once
// The sRGB transfer functions, in float with powf. Values at or above 1 follow a plain power
// curve, so HDR values keep growing; 1 maps to exactly 1 both ways.
struct ColorRGBAf;

float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
// Red, green and blue converted; alpha copied unchanged.
ColorRGBAf GammaToLinearSpace(const ColorRGBAf& color);
ColorRGBAf LinearToGammaSpace(const ColorRGBAf& color);
