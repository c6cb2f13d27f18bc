/*
 * Encodes a picture into memory with libpng and only then hands the bytes to
 * KSWriteFileAtomically, so a failed encoding leaves the target file untouched. Errors inside
 * libpng come back by longjmp to the setjmp in KSSavePNG.
 */
#include "core/KSPNG.h"

#include <csetjmp>
#include <png.h>
#include <vector>

#include "core/KSFile.h"

namespace {
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Memory needs no flushing, but with a null function libpng would use its own, which expects a
// FILE.
void flushNothing(png_structp) {}
} // namespace

std::string KSSavePNG(const std::string& path, int width, int height, const std::uint32_t* argb, int stride) {
    if (width <= 0 || height <= 0 || argb == nullptr) {
        return "a picture of no pixels cannot be written";
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return "cannot start the PNG writer";
    }
    png_infop info = png_create_info_struct(png);
    // Both objects are built before setjmp, so the jump back on an error does not skip their
    // construction, and the error return destroys them normally.
    std::string encoded;
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return "cannot encode the PNG picture";
    }
    png_set_write_fn(png, &encoded, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // The stride counts pixels, not bytes. The cast makes the product pointer-sized, so large
        // pictures do not overflow int.
        const std::uint32_t* source = argb + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = source[x];
            // Shifting works on the value, so the machine's byte order does not matter: 0x80FF0000
            // is stored as FF 00 00 80.
            row[static_cast<std::size_t>(x) * 4 + 0] = static_cast<png_byte>(p >> 16);
            row[static_cast<std::size_t>(x) * 4 + 1] = static_cast<png_byte>(p >> 8);
            row[static_cast<std::size_t>(x) * 4 + 2] = static_cast<png_byte>(p);
            row[static_cast<std::size_t>(x) * 4 + 3] = static_cast<png_byte>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return KSWriteFileAtomically(path, encoded);
}
