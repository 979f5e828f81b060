#pragma once
// A greedy stripifier: strips start at the least connected triangles, three candidates grow
// from each start and the longest is kept; no triangle's facing is ever flipped, and all
// strips are finally joined into one with degenerate triangles.
#include "External/Tristripper/OrvaneAdjacency.h"
#include "External/Tristripper/OrvaneCustomArray.h"

#include <cstdint>
#include <memory>
#include <vector>

struct STRIPERCREATE
{
    uint32_t DFaces = 0;                // face count
    const uint32_t* DFaces32 = nullptr; // 32-bit triangle indices
    const uint16_t* WFaces = nullptr;   // 16-bit triangle indices, used instead when not null
};

struct STRIPERRESULT
{
    uint32_t NbStrips = 0;
    const uint32_t* StripLengths = nullptr;
    const uint32_t* StripRuns = nullptr; // the concatenated strip indices
};

// Candidate buffers of the size of the whole mesh, kept across strip starts.
struct BestStripCache
{
    std::vector<uint32_t> strips[3];
    std::vector<uint32_t> faces[3];
    std::vector<bool> tags;
};

class Striper
{
public:
    bool Init(const STRIPERCREATE& create);
    bool Compute(STRIPERRESULT& result);

private:
    uint32_t ComputeBestStrip(uint32_t face, BestStripCache& cache);
    uint32_t TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces,
                        std::vector<bool>& tags, bool facing) const;
    bool ConnectAllStrips(STRIPERRESULT& result);

    std::unique_ptr<Orvane::Adjacencies> m_Adj;
    std::vector<bool> m_Tags;
    uint32_t m_NbStrips = 0;
    std::unique_ptr<CustomArray> m_StripLengths;
    std::unique_ptr<CustomArray> m_StripRuns;
    uint32_t m_TotalLength = 0;
    std::unique_ptr<CustomArray> m_SingleStrip;
};
