#pragma once
// Atlas textures: a block allocator over one square texture (BaseTexture) and the device texture
// behind it (Texture). Blocks are never freed: a texture only fills up.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/KSGeometry.h"
#include "core/KSObject.h"
#include "render/GraphicsDevice.h"

class Bitmap;

class TextureBlock : public KSObject {
public:
    static Ref<TextureBlock> initWithRect(const KSRect& rect);
    const KSRect& rect() const { return rect_; }

private:
    KSRect rect_;
};

class BaseTexture : public KSObject {
public:
    void initWithSize(std::uint32_t size);

    // Inside the texture and overlapping no block (touching edges do not overlap).
    bool isBlockFree(const KSRect& r) const;
    // Places a block of that size: first at the cursor, else at the first free place of an 8 × 16 grid
    // slid up and left. The zero rectangle when there is no room.
    KSRect allocBlock(KSSize size);

    std::uint32_t get_size() const { return size; }
    std::uint32_t cursorX() const { return firstX; }
    std::uint32_t cursorY() const { return firstY; }
    const std::vector<Ref<TextureBlock>>& allocatedBlocks() const { return blocks; }

protected:
    void addBlock(const KSRect& r) { blocks.push_back(TextureBlock::initWithRect(r)); }

    std::uint32_t size = 0;
    std::uint32_t firstX = 0;
    std::uint32_t firstY = 0;
    std::uint32_t maxW = 0;
    std::uint32_t maxH = 0;
    std::vector<Ref<TextureBlock>> blocks;
};

class Texture : public BaseTexture {
public:
    ~Texture() override;

    // A texture of size × size texels on the device; without a handle when the device refuses.
    static Ref<Texture> initWithSize(std::uint32_t size);
    // A texture read back from its dump files F.xml and F.png.
    static Ref<Texture> initFromDump(const std::string& base);

    D3DTexture ptr() const { return ptr_; }

    // Uploads the bitmap's pixels over the texels of r (a rectangle of the bitmap's size).
    void load(const Bitmap& bmp, const KSRect& r);
    // Saves the whole contents and writes them back (around a video-mode change).
    void dump();
    void restore();
    bool hasDump() const { return !dump_data.empty(); }
    // Writes F.png (the texels) and F.xml (size, cursor and blocks). Logs "ERR: %@" with the writer's error.
    void fullDump(const std::string& base);

private:
    D3DTexture ptr_ = kNoTexture;
    std::vector<std::uint32_t> dump_data;
};
