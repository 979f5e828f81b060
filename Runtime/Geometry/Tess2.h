#pragma once
// The few entry points of the system's libtess2 that the engine calls (the package ships the
// library without its header). Declared with the library's own names and C linkage; only the
// calls and constants used here are listed. Shared by sprite meshes and the 2D colliders.

extern "C"
{

    typedef float TESSreal;
    typedef int TESSindex;
    typedef struct TESStesselator TESStesselator;
    typedef struct TESSalloc TESSalloc;

    enum TessWindingRule
    {
        TESS_WINDING_ODD = 0,
        TESS_WINDING_NONZERO = 1,
        TESS_WINDING_POSITIVE = 2,
        TESS_WINDING_NEGATIVE = 3,
        TESS_WINDING_ABS_GEQ_TWO = 4,
    };

    enum TessElementType
    {
        TESS_POLYGONS = 0,
        TESS_CONNECTED_POLYGONS = 1,
        TESS_BOUNDARY_CONTOURS = 2,
    };

// The index of an element corner that is not used (polygons with fewer corners).
#define TESS_UNDEF (~(TESSindex)0)

    // A null allocator selects the library's default (malloc).
    TESStesselator* tessNewTess(TESSalloc* alloc);
    void tessDeleteTess(TESStesselator* tess);
    // count points of size (2 or 3) components, stride bytes apart.
    void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);
    // Returns 1 on success, 0 on failure (out of memory, invalid input).
    int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                      const TESSreal* normal);
    int tessGetVertexCount(TESStesselator* tess);
    const TESSreal* tessGetVertices(TESStesselator* tess);
    const TESSindex* tessGetVertexIndices(TESStesselator* tess);
    int tessGetElementCount(TESStesselator* tess);
    const TESSindex* tessGetElements(TESStesselator* tess);
}
