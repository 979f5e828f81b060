#pragma once
// Texture atlases: packs 2D textures into one atlas texture (a binary tree of free
// rectangles, grown and then shrunk until everything fits) and reports where each landed as
// rectangles in normalised texture coordinates. Block-compressed inputs that stay aligned are
// copied block by block; anything resized goes through the uncompressed path.
#include "Runtime/Math/Rect.h"

class Texture2D;

// One rectangle of the packing tree, in atlas pixels. A node owns its children.
class TexturePackingNode
{
public:
    TexturePackingNode() = default;
    TexturePackingNode(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    ~TexturePackingNode() { Reset(); }
    TexturePackingNode(const TexturePackingNode&) = delete;
    TexturePackingNode& operator=(const TexturePackingNode&) = delete;

    // Drops the children; the rectangle stays.
    void Reset();
    // The leaf that now holds a width x height rectangle (plus padding), or null.
    TexturePackingNode* Insert(int width, int height, int padding, bool alignTo4);

    TexturePackingNode* child[2] = {nullptr, nullptr};
    float x = 0, y = 0, width = 0, height = 0;
    bool taken = false;

private:
    // The widest and the highest free leaf below a split node: whole subtrees too small for a
    // rectangle are skipped without changing where anything lands.
    float RoomWidth() const { return child[0] ? m_RoomWidth : (taken ? -1.0f : width); }
    float RoomHeight() const { return child[0] ? m_RoomHeight : (taken ? -1.0f : height); }
    void UpdateRoom();
    float m_RoomWidth = 0, m_RoomHeight = 0;
};

// textures may hold nulls (rectangle (0, 0, 0, 0)) and repeats (one place, the same rectangle).
// maxAtlasSize is limited to the device's largest texture. With upload the atlas is uploaded
// afterwards. False when the textures do not fit.
bool PackTextureAtlasSimple(Texture2D* atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* rects,
                            int padding, bool upload, bool makeNoLongerReadable);
// Distinct, non-null textures. A maxAtlasSize below 8 is 8, one that is not a power of two is
// rounded down to one. Textures of equal area are placed in input order. The atlas is not
// uploaded.
bool PackTextureAtlas(Texture2D* atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* rects,
                      int padding, bool forceMipMaps);
// Rebuilds the mips (not for block-compressed formats) and uploads the atlas.
void UploadTextureAtlas(Texture2D* atlas, bool makeNoLongerReadable);
