/*
 * Shares out the area of square atlas textures and moves their texels to and from the device.
 * allocBlock reserves a rectangle by checking it against the blocks already taken, and load then
 * uploads a bitmap into it. dump and restore keep a copy in memory, while fullDump and
 * initFromDump use a picture and a property list, so that the occupied blocks are known again
 * after reading back.
 */
#include "render/Texture.h"

#include "core/KSLog.h"
#include "core/PropertyList.h"
#include "render/Bitmap.h"
#include "render/d3d_bridge.h"

Ref<TextureBlock> TextureBlock::initWithRect(const KSRect& rect) {
    auto block = KSMake<TextureBlock>();
    block->rect_ = rect;
    return block;
}

void BaseTexture::initWithSize(std::uint32_t edge) {
    size = edge;
    firstX = firstY = 0;
    maxW = maxH = edge;
    blocks.clear();
}

bool BaseTexture::isBlockFree(const KSRect& r) const {
    if (static_cast<std::uint32_t>(r.origin.x + r.size.width) > size ||
        static_cast<std::uint32_t>(r.origin.y + r.size.height) > size) {
        return false;
    }
    for (const auto& block : blocks) {
        if (KSIntersectsRect(r, block->rect())) {
            return false;
        }
    }
    return true;
}

// Tries the spot right after the last block first, then scans the texture in steps of 8 across and
// 16 down. A request that fits nowhere gets the zero rectangle.
KSRect BaseTexture::allocBlock(KSSize s) {
    const float w = s.width, h = s.height;
    const float edge = static_cast<float>(size);
    if (w > edge || h > edge) {
        return KSZeroRect;
    }
    // Both sides must exceed the limits: after 102 x 52 has failed, the same size is refused at
    // once, but 102 x 40 is still searched for.
    if (w > static_cast<float>(maxW) && h > static_cast<float>(maxH)) {
        return KSZeroRect; // at least as large both ways as a request that already failed
    }
    KSRect r = KSMakeRect(static_cast<float>(firstX), static_cast<float>(firstY), w, h);
    bool found = isBlockFree(r);
    for (float y = 0.0f; !found && y <= edge - h; y += 16.0f) {
        for (float x = 0.0f; x <= edge - w; x += 8.0f) {
            if (!isBlockFree(KSMakeRect(x, y, w, h))) {
                continue;
            }
            // The grid is coarse, so a hit is pushed up and then left, texel by texel, until it
            // meets a block or the edge; otherwise gaps would be left between blocks.
            while (y > 0.0f && isBlockFree(KSMakeRect(x, y - 1.0f, w, h))) {
                y -= 1.0f;
            }
            while (x > 0.0f && isBlockFree(KSMakeRect(x - 1.0f, y, w, h))) {
                x -= 1.0f;
            }
            r = KSMakeRect(x, y, w, h);
            found = true;
            break;
        }
    }
    if (!found) {
        // One less than the failed size, so that an equal request also counts as larger.
        maxW = static_cast<std::uint32_t>(w - 1.0f);
        maxH = static_cast<std::uint32_t>(h - 1.0f);
        return KSZeroRect;
    }
    addBlock(r);
    // The next try starts one texel past this block: 102 wide at x 0 gives 103.
    firstX = static_cast<std::uint32_t>(r.origin.x + w + 1.0f);
    firstY = static_cast<std::uint32_t>(r.origin.y);
    // Compared as signed 64-bit numbers, since size - 2 would wrap round for an edge below 2. Near
    // the right edge the next try moves to a new row under this block.
    if (static_cast<std::int64_t>(firstX) >= static_cast<std::int64_t>(size) - 2) {
        firstX = 1;
        firstY = static_cast<std::uint32_t>(r.origin.y + h + 1.0f);
    }
    return r;
}

Texture::~Texture() {
    if (ptr_ != kNoTexture) {
        releaseD3DTexture(ptr_);
    }
}

Ref<Texture> Texture::initWithSize(std::uint32_t edge) {
    auto texture = KSMake<Texture>();
    // The base name is spelled out because the static initWithSize of this class hides it.
    texture->BaseTexture::initWithSize(edge);
    texture->ptr_ = createD3DTexture(edge);
    return texture;
}

// The buffer is packed to the bitmap's own width and height, so r has to be of the same size. An
// empty bitmap uploads nothing.
void Texture::load(const Bitmap& bmp, const KSRect& r) {
    const std::uint32_t width = bmp.width(), height = bmp.height();
    if (width == 0 || height == 0 || bmp.getPixels() == nullptr) {
        return;
    }
    // Widened before multiplying, so the product is not formed in 32 bits.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            pixels[x + y * width] = bmp.getPixel(x, y).rep;
        }
    }
    setD3DTextureData(ptr_, pixels.data(), static_cast<std::uint32_t>(r.origin.x),
                      static_cast<std::uint32_t>(r.origin.y),
                      static_cast<std::uint32_t>(r.origin.x + r.size.width),
                      static_cast<std::uint32_t>(r.origin.y + r.size.height));
}

// Holds four bytes per texel, 4 MiB for an edge of 1024, until restore or fullDump clears it.
void Texture::dump() {
    dump_data.assign(static_cast<std::size_t>(size) * size, 0u);
    getD3DTextureData(ptr_, dump_data.data(), 0, 0, size, size);
}

void Texture::restore() {
    if (dump_data.empty()) {
        return;
    }
    KSLog("restoring texture");
    setD3DTextureData(ptr_, dump_data.data(), 0, 0, size, size);
    // clear alone would keep the capacity; shrink_to_fit asks for the memory back.
    dump_data.clear();
    dump_data.shrink_to_fit();
}

namespace {
PlistValue rectEntry(const KSRect& r) {
    auto entry = std::make_shared<PlistDictionary>();
    entry->set("x", static_cast<std::int64_t>(static_cast<std::uint32_t>(r.origin.x)));
    entry->set("y", static_cast<std::int64_t>(static_cast<std::uint32_t>(r.origin.y)));
    entry->set("w", static_cast<std::int64_t>(static_cast<std::uint32_t>(r.size.width)));
    entry->set("h", static_cast<std::int64_t>(static_cast<std::uint32_t>(r.size.height)));
    return PlistValue(entry);
}

KSRect readRect(const PlistValue& entry) {
    const PlistDictionaryRef& d = entry.asDictionary();
    if (!d) {
        return KSZeroRect;
    }
    return KSMakeRect(d->get("x").floatValue(), d->get("y").floatValue(), d->get("w").floatValue(),
                      d->get("h").floatValue());
}
} // namespace

// Borrows dump_data for the picture and empties it afterwards, so a call between dump and restore
// would leave restore with nothing to upload.
void Texture::fullDump(const std::string& base) {
    dump();
    auto bitmap = Bitmap::init_empty(KSMakeSize(static_cast<float>(size), static_cast<float>(size)));
    if (std::uint32_t* pixels = bitmap->getPixels()) {
        std::copy(dump_data.begin(), dump_data.end(), pixels);
        std::string error = bitmap->saveToFile(base + ".png");
        if (!error.empty()) {
            KSLog("texture picture not written: %@", error);
        }
    }
    dump_data.clear();

    auto root = std::make_shared<PlistDictionary>();
    root->set("size", static_cast<std::int64_t>(size));
    root->set("firstX", static_cast<std::int64_t>(firstX));
    root->set("firstY", static_cast<std::int64_t>(firstY));
    root->set("maxW", static_cast<std::int64_t>(maxW));
    root->set("maxH", static_cast<std::int64_t>(maxH));
    auto list = std::make_shared<PlistArray>();
    for (const auto& block : blocks) {
        list->append(rectEntry(block->rect()));
    }
    root->set("blocks", PlistValue(list));
    KSLog("ERR: %@", PropertyList::writeFile(PlistValue(root), base + ".xml"));
}

// The saved firstX, firstY, maxW and maxH are not read: the search begins afresh, and the restored
// blocks steer it away from occupied areas.
Ref<Texture> Texture::initFromDump(const std::string& base) {
    PlistDictionaryRef info = PropertyList::readDictionary(base + ".xml");
    auto edge = static_cast<std::uint32_t>(info ? info->get("size").intValue() : 0);
    Ref<Texture> texture = initWithSize(edge);
    if (info) {
        if (const PlistArrayRef& list = info->get("blocks").asArray()) {
            for (const PlistValue& entry : *list) {
                texture->addBlock(readRect(entry));
            }
        }
    }
    auto bitmap = Bitmap::initFromFile(base + ".png");
    // If the picture could not be read, the texture keeps its blocks but receives no texels.
    if (bitmap->width() > 0) {
        texture->load(*bitmap, KSMakeRect(0, 0, static_cast<float>(bitmap->width()),
                                          static_cast<float>(bitmap->height())));
    }
    return texture;
}
