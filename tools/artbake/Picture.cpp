/*
 * Loads, saves, crops, composites and averages pictures whose pixels are packed as 0xAARRGGBB with
 * straight alpha. Loading opens the file and checks its signature before libpng decodes it, and a
 * failure comes back as an empty optional with an optional message. Compositing and averaging work
 * on the packed values in integer arithmetic, rounding colours to the nearest step.
 */
#include "Picture.h"

#include <csetjmp>
#include <cstdio>
#include <png.h>

#include "core/KSPNG.h"

Picture::Picture(int w, int h, std::uint32_t fill)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

// The rectangle is not clipped here, so the caller must keep it inside the picture.
Picture Picture::crop(int x, int y, int w, int h) const {
    Picture out(w, h);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            out.at(col, row) = at(x + col, y + row);
        }
    }
    return out;
}

namespace {
// Closes the file on every way out of loadPicture, the early returns included.
struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

// Reads the PNG into `out`; false on any libpng error. Kept apart from the caller so that no object
// with a destructor lives across the setjmp.
bool decode(std::FILE* file, Picture& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // With no error handler installed, libpng reports a fatal error by jumping back to this
    // setjmp, which then returns non-zero. The structures are released here and the caller gets
    // false.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Every colour type becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte only to images that have no alpha; transparency expanded from a
    // palette or colour key is kept.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Must follow the transformations, so that libpng prepares for rows of four bytes a pixel, the
    // size the buffer below is built for.
    png_read_update_info(png, info);
    const int w = static_cast<int>(png_get_image_width(png, info));
    const int h = static_cast<int>(png_get_image_height(png, info));
    out = Picture(w, h);
    std::vector<png_byte> bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    std::vector<png_bytep> rows(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        // The row pointers lead into one contiguous buffer, which lets the packing loop walk all
        // pixels with a single index.
        rows[static_cast<std::size_t>(y)] =
            bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const png_byte* p = bytes.data() + i * 4;
        // libpng delivers bytes in the order R, G, B, A: 10 20 30 FF in hex becomes 0xFF102030.
        out.pixels[i] =
            (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return true;
}
} // namespace

std::optional<Picture> loadPicture(const std::string& path, std::string* error) {
    FileCloser closer{std::fopen(path.c_str(), "rb")};
    if (closer.file == nullptr) {
        if (error != nullptr) {
            *error = "cannot open " + path;
        }
        return std::nullopt;
    }
    // Tells a file of another kind from a damaged PNG, so the two get different messages. A file
    // shorter than eight bytes also ends here.
    png_byte signature[8] = {};
    if (std::fread(signature, 1, sizeof signature, closer.file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        if (error != nullptr) {
            *error = path + " is not a PNG file";
        }
        return std::nullopt;
    }
    // The decoder expects to read the signature itself, so the file has to be back at its start.
    std::rewind(closer.file);
    Picture picture;
    if (!decode(closer.file, picture)) {
        if (error != nullptr) {
            *error = "cannot decode " + path;
        }
        return std::nullopt;
    }
    return picture;
}

std::string savePicture(const std::string& path, const Picture& picture) {
    return KSSavePNG(path, picture.width, picture.height, picture.pixels.data(), picture.width);
}

// Parts of the top picture that fall outside the base are skipped, so x and y may be negative.
void drawOver(Picture& base, const Picture& top, int x, int y) {
    for (int row = 0; row < top.height; ++row) {
        const int by = y + row;
        if (by < 0 || by >= base.height) {
            continue;
        }
        for (int col = 0; col < top.width; ++col) {
            const int bx = x + col;
            if (bx < 0 || bx >= base.width) {
                continue;
            }
            const std::uint32_t s = top.at(col, row);
            const std::uint32_t sa = s >> 24;
            if (sa == 0) {
                continue;
            }
            std::uint32_t& d = base.at(bx, by);
            const std::uint32_t da = d >> 24;
            // Straight-alpha "over": out_a = sa + da (1 - sa); colours weighted by their coverage.
            const std::uint32_t oa255 = sa * 255 + da * (255 - sa); // out alpha × 255
            if (oa255 == 0) {
                continue;
            }
            std::uint32_t out = (oa255 / 255) << 24;
            for (int shift = 0; shift <= 16; shift += 8) {
                const std::uint32_t sc = (s >> shift) & 0xFF;
                const std::uint32_t dc = (d >> shift) & 0xFF;
                // Everything is scaled by 255 to stay in integers, and the largest numerator fits
                // 32 bits. White at alpha 128 over opaque black: oa255 is 65025, and each channel
                // is (8323200 + 32512) / 65025 = 128.
                const std::uint32_t c = (sc * sa * 255 + dc * da * (255 - sa) + oa255 / 2) / oa255;
                out |= (c > 255 ? 255 : c) << shift;
            }
            // Written only after the loop, because each channel still reads the old colour and
            // alpha of the destination.
            d = out;
        }
    }
}

namespace {
// Averages only fully opaque pixels that the predicate accepts, so soft edges do not tint the
// result. With no such pixel it returns 0, the same value as for pure black; the alpha byte of a
// result is 0 too.
std::uint32_t meanOf(const Picture& picture, const auto& include) {
    std::uint64_t sum[3] = {0, 0, 0};
    std::uint64_t n = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = picture.at(x, y);
            if ((p >> 24) == 0xFF && include(x, y)) {
                sum[0] += (p >> 16) & 0xFF;
                sum[1] += (p >> 8) & 0xFF;
                sum[2] += p & 0xFF;
                ++n;
            }
        }
    }
    if (n == 0) {
        return 0;
    }
    const auto mean = [&](int c) { return static_cast<std::uint32_t>((sum[c] + n / 2) / n); };
    return (mean(0) << 16) | (mean(1) << 8) | mean(2);
}
} // namespace

std::uint32_t meanOpaqueColour(const Picture& picture) {
    return meanOf(picture, [](int, int) { return true; });
}

std::uint32_t meanRingColour(const Picture& picture, double cx, double cy, double inner, double outer) {
    return meanOf(picture, [&](int x, int y) {
        // Distances are measured from pixel centres and compared squared, with both radii
        // inclusive. Around centre (2, 2) with radii 1 and 2, pixel (3, 2) has 2.25 + 0.25 = 2.5,
        // between 1 and 4, and counts; pixel (2, 2) has 0.5 and does not.
        const double dx = x + 0.5 - cx;
        const double dy = y + 0.5 - cy;
        const double d2 = dx * dx + dy * dy;
        return d2 >= inner * inner && d2 <= outer * outer;
    });
}
