#pragma once
// Small measures of polygons.
struct Vector3f;

// Half the length of (c - a) x (b - a); 0 for degenerate (collinear) triangles.
float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c);
