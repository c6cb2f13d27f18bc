/*
 * Renders characters with FreeType and turns them into finished, tightly trimmed glyph pictures.
 * open() must succeed first: it loads the face and its fallbacks at the recipe's size and fills
 * the metrics that the later steps read. For a character, coverage() finds a face that can draw it
 * and yields a mask of values from 0 to 1; style() then lays shadow, outline and gradient fill
 * over one another and crops the result. renderReplacement() builds its own mask and sends it
 * through the same style(). Positions are measured from the baseline with y growing downwards, so
 * rows above it are negative.
 */
#include "GlyphRasterizer.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

struct GlyphRasterizer::Faces {
    FT_Library library = nullptr;
    std::vector<FT_Face> faces; // the recipe's face first, then its fallbacks

    // Faces go before the library: FT_Done_FreeType also destroys faces still open, and closing
    // them afterwards would touch freed memory.
    ~Faces() {
        for (FT_Face f : faces) {
            FT_Done_Face(f);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

namespace {

// FreeType's 26.6 values count 64ths of a pixel. Halves round up, also below zero: 96 (1.5) gives
// 2 and -96 (-1.5) gives -1.
int roundPixels(FT_Pos value26_6) {
    return static_cast<int>(std::floor(static_cast<double>(value26_6) / 64.0 + 0.5));
}

// Copies FreeType's rendered bitmap into a coverage mask.
GlyphMask maskOf(FT_GlyphSlot slot) {
    const FT_Bitmap& bitmap = slot->bitmap;
    GlyphMask mask;
    mask.width = static_cast<int>(bitmap.width);
    mask.height = static_cast<int>(bitmap.rows);
    mask.left = slot->bitmap_left;
    // FreeType measures the top row upwards from the baseline, while the masks count downwards: a
    // bitmap_top of 12 becomes -12.
    mask.top = -slot->bitmap_top;
    mask.alpha.assign(static_cast<std::size_t>(mask.width) * mask.height, 0.0f);
    for (int y = 0; y < mask.height; ++y) {
        // Rows are stepped by pitch, not width, because FreeType may pad them.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < mask.width; ++x) {
            float value = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // Monochrome bitmaps pack eight pixels to a byte, highest bit first: x = 10 is
                // byte 1, mask 0x20.
                value = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 1.0f : 0.0f;
            } else {
                value = static_cast<float>(row[x]) / static_cast<float>(bitmap.num_grays - 1);
            }
            mask.alpha[static_cast<std::size_t>(y) * mask.width + x] = value;
        }
    }
    return mask;
}

struct Premultiplied {
    float r = 0, g = 0, b = 0, a = 0;
};

// Coverage scales the alpha, and the colour is then multiplied by that alpha, as over() needs.
// White at 0x80 alpha with coverage 0.5 gives about 0.25 in all four channels.
Premultiplied premultiply(std::uint32_t argb, float coverage) {
    float a = static_cast<float>(argb >> 24) / 255.0f * coverage;
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f * a,
            static_cast<float>((argb >> 8) & 0xFF) / 255.0f * a, static_cast<float>(argb & 0xFF) / 255.0f * a,
            a};
}

// Source over destination, both premultiplied.
Premultiplied over(const Premultiplied& src, const Premultiplied& dst) {
    float k = 1.0f - src.a;
    return {src.r + dst.r * k, src.g + dst.g * k, src.b + dst.b * k, src.a + dst.a * k};
}

std::uint32_t lerpColor(std::uint32_t a, std::uint32_t b, float t) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float ca = static_cast<float>((a >> shift) & 0xFF);
        float cb = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// Dilation of a coverage field by a disc of `radius` pixels with a one-pixel soft edge: each output
// pixel takes the strongest source coverage within reach, weighted by how far inside the disc it is.
std::vector<float> dilate(const std::vector<float>& src, int w, int h, float radius) {
    // Reads come from `src` and writes go to `out`, so a pixel already grown does not grow its
    // neighbours again.
    std::vector<float> out(src);
    int reach = static_cast<int>(std::ceil(radius + 0.5f));
    std::vector<std::pair<std::pair<int, int>, float>> kernel;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            // For a radius of 1, the centre has weight 1, a direct neighbour 0.5 and a diagonal
            // one about 0.09; from distance 1.5 on, the weight is 0.
            float weight = std::clamp(
                radius + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)), 0.0f, 1.0f);
            if (weight > 0) {
                kernel.push_back({{dx, dy}, weight});
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float best = out[static_cast<std::size_t>(y) * w + x];
            for (const auto& [offset, weight] : kernel) {
                int sx = x + offset.first;
                int sy = y + offset.second;
                if (sx >= 0 && sy >= 0 && sx < w && sy < h) {
                    best = std::max(best, src[static_cast<std::size_t>(sy) * w + sx] * weight);
                }
            }
            out[static_cast<std::size_t>(y) * w + x] = best;
        }
    }
    return out;
}

// Separable Gaussian blur with standard deviation `sigma`.
std::vector<float> blur(const std::vector<float>& src, int w, int h, float sigma) {
    // A sigma of zero would divide by zero in the kernel below.
    if (sigma <= 0) {
        return src;
    }
    // The kernel stops at three standard deviations, where the curve is close to zero. style()
    // sizes its margin by the same rule, so change both together.
    int reach = static_cast<int>(std::ceil(sigma * 3));
    std::vector<float> kernel;
    float sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        float v = std::exp(-static_cast<float>(i * i) / (2 * sigma * sigma));
        kernel.push_back(v);
        sum += v;
    }
    // Weights that add up to 1 keep the value of evenly covered areas; without this the blur would
    // lighten or darken the shadow.
    for (float& v : kernel) {
        v /= sum;
    }
    std::vector<float> tmp(src.size(), 0.0f);
    std::vector<float> out(src.size(), 0.0f);
    // Rows first, then columns over the result. For a sigma of 1 this takes 7 + 7 samples per
    // pixel instead of 49. Samples beyond the canvas count as zero.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = -reach; i <= reach; ++i) {
                int sx = x + i;
                if (sx >= 0 && sx < w) {
                    acc += src[static_cast<std::size_t>(y) * w + sx] *
                           kernel[static_cast<std::size_t>(i + reach)];
                }
            }
            tmp[static_cast<std::size_t>(y) * w + x] = acc;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = -reach; i <= reach; ++i) {
                int sy = y + i;
                if (sy >= 0 && sy < h) {
                    acc += tmp[static_cast<std::size_t>(sy) * w + x] *
                           kernel[static_cast<std::size_t>(i + reach)];
                }
            }
            out[static_cast<std::size_t>(y) * w + x] = acc;
        }
    }
    return out;
}

} // namespace

// The same flags must be used wherever a glyph is loaded, so that shapes and advances agree.
// FT_LOAD_NO_BITMAP skips bitmaps embedded in the typeface, which would bypass the outlines.
int KSFontLoadFlags(FontHinting hinting) {
    switch (hinting) {
    case FontHinting::none:
        return FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
    case FontHinting::light:
        return FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
    case FontHinting::normal:
        return FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP;
    }
    return FT_LOAD_DEFAULT;
}

// Constructor and destructor are defined here, after Faces, because destroying the unique_ptr
// needs the complete type.
GlyphRasterizer::GlyphRasterizer() = default;
GlyphRasterizer::~GlyphRasterizer() = default;

bool GlyphRasterizer::open(const FontRecipe& recipe, std::string& error) {
    recipe_ = recipe;
    faces_ = std::make_unique<Faces>();
    if (FT_Init_FreeType(&faces_->library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    std::vector<std::string> paths{recipe.face};
    paths.insert(paths.end(), recipe.fallbacks.begin(), recipe.fallbacks.end());
    for (const std::string& path : paths) {
        FT_Face face = nullptr;
        if (FT_New_Face(faces_->library, path.c_str(), 0, &face) != 0) {
            error = "cannot open the typeface " + path;
            return false;
        }
        // Stored before the size is set, so that Faces closes it even when the next call fails.
        faces_->faces.push_back(face);
        // A width of 0 tells FreeType to use the height for both directions.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(recipe.size)) != 0) {
            error = "the typeface " + path + " cannot be scaled to " + std::to_string(recipe.size) + " px";
            return false;
        }
    }
    FT_Face main = faces_->faces.front();
    metrics_.ascender = roundPixels(main->size->metrics.ascender);
    // FreeType gives the descender as a negative number below the baseline; it is kept here as a
    // positive depth.
    metrics_.descender = -roundPixels(main->size->metrics.descender);
    // FreeType's height is the full distance from one baseline to the next, not just the space
    // between lines.
    metrics_.line_gap = roundPixels(main->size->metrics.height);
    metrics_.name = std::string(main->family_name ? main->family_name : "") + " " +
                    (main->style_name ? main->style_name : "");
    // The cap height is measured on a real 'H', whose top row is negative above the baseline. This
    // needs the faces loaded above. If no face can draw it, seven tenths of the ascender stand in:
    // 20 gives 14.
    std::optional<GlyphMask> h = coverage('H');
    metrics_.cap_height = h ? -h->top : metrics_.ascender * 7 / 10;
    return true;
}

// Asks the faces in recipe order. `advance` and `face` are written only on success, so callers
// keep their initial values otherwise.
std::optional<GlyphMask> GlyphRasterizer::coverage(std::uint32_t code, int* advance, int* face) {
    const int flags = KSFontLoadFlags(recipe_.hinting);
    const FT_Render_Mode mode =
        recipe_.hinting == FontHinting::light ? FT_RENDER_MODE_LIGHT : FT_RENDER_MODE_NORMAL;
    for (std::size_t i = 0; i < faces_->faces.size(); ++i) {
        FT_Face f = faces_->faces[i];
        FT_UInt index = FT_Get_Char_Index(f, code);
        // Index 0 is the typeface's "missing glyph" picture, so the next face is asked instead.
        if (index == 0) {
            continue;
        }
        if (FT_Load_Glyph(f, index, flags) != 0 || FT_Render_Glyph(f->glyph, mode) != 0) {
            continue;
        }
        if (advance != nullptr) {
            *advance = roundPixels(f->glyph->advance.x);
        }
        if (face != nullptr) {
            *face = static_cast<int>(i);
        }
        // The mask is a copy, because the face's glyph slot is overwritten by the next load.
        return maskOf(f->glyph);
    }
    return std::nullopt;
}

// Empty when no face has the character. A space is different: it has an empty mask, so it comes
// back as a picture of zero size that still carries its advance.
std::optional<GlyphImage> GlyphRasterizer::render(std::uint32_t code) {
    int advance = 0;
    int face = 0;
    std::optional<GlyphMask> mask = coverage(code, &advance, &face);
    if (!mask) {
        return std::nullopt;
    }
    GlyphImage image = style(*mask);
    image.code = code;
    image.advance = advance + recipe_.tracking;
    image.face = face;
    return image;
}

// Draws a solid rounded box with a question mark cut out. At size 20 with a cap height of 14, the
// box is 12 x 14 pixels with a bearing of 2, so the advance is 16 plus tracking.
GlyphImage GlyphRasterizer::renderReplacement() {
    const int height = std::max(metrics_.cap_height, 4);
    const int width = std::max(static_cast<int>(std::lround(height * 0.85)), 4);
    const int bearing = std::max(1, static_cast<int>(std::lround(recipe_.size * 0.08)));
    const float radius = std::max(1.0f, height * 0.2f);

    GlyphMask box;
    box.width = width;
    box.height = height;
    box.left = bearing;
    box.top = -height;
    box.alpha.assign(static_cast<std::size_t>(width) * height, 0.0f);
    // Rounded rectangle, 4 × 4 samples per pixel.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f;
                    float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f;
                    // The nearest point of the box shrunk by `radius` on each side. A sample
                    // within `radius` of it is inside, which rounds just the corners. The minimum
                    // sizes above keep the lower clamp limit below the upper one.
                    float cx = std::clamp(px, radius, static_cast<float>(width) - radius);
                    float cy = std::clamp(py, radius, static_cast<float>(height) - radius);
                    if (std::hypot(px - cx, py - cy) <= radius) {
                        ++inside;
                    }
                }
            }
            box.alpha[static_cast<std::size_t>(y) * width + x] = static_cast<float>(inside) / 16.0f;
        }
    }

    // The typeface's own question mark, emboldened so that it stays legible at small sizes, about
    // seven tenths of the box high and cut out of it.
    FT_Face main = faces_->faces.front();
    std::optional<GlyphMask> probe = coverage('?');
    FT_UInt question = FT_Get_Char_Index(main, '?');
    // The probe may have come from a fallback face, but the mark is drawn from the main one, hence
    // the separate index check. Without a mark the box stays solid.
    if (probe && probe->height > 0 && question != 0) {
        const int size =
            std::max(4, static_cast<int>(std::lround(recipe_.size * 0.7 * height / probe->height)));
        // Changes the size of the shared face, which coverage() and kerning() also use; it has to
        // be set back below.
        FT_Set_Pixel_Sizes(main, 0, static_cast<FT_UInt>(size));
        const bool loaded = FT_Load_Glyph(main, question, KSFontLoadFlags(recipe_.hinting)) == 0 &&
                            main->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
        if (loaded) {
            // In 64ths of a pixel: one pixel at size 14, never less than a quarter. Emboldening
            // works on the outline, so it must come between loading and rendering.
            const FT_Pos strength = std::max<FT_Pos>(16, size * 64 / 14);
            FT_Outline_EmboldenXY(&main->glyph->outline, strength, strength);
        }
        if (loaded && FT_Render_Glyph(main->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            GlyphMask mark = maskOf(main->glyph);
            const int ox = (width - mark.width) / 2;
            const int oy = (height - mark.height) / 2;
            for (int y = 0; y < mark.height; ++y) {
                for (int x = 0; x < mark.width; ++x) {
                    const int bx = x + ox;
                    const int by = y + oy;
                    // A mark larger than the box gives negative offsets; the parts outside are
                    // dropped.
                    if (bx >= 0 && by >= 0 && bx < width && by < height) {
                        float& a = box.alpha[static_cast<std::size_t>(by) * width + bx];
                        // Removes coverage in proportion, so the edges of the mark stay smooth: a
                        // full box pixel under 0.75 of the mark keeps 0.25.
                        a *= 1.0f - mark.alpha[static_cast<std::size_t>(y) * mark.width + x];
                    }
                }
            }
        }
        // Without this, glyphs rendered and kerning read later would come out at the mark's size.
        FT_Set_Pixel_Sizes(main, 0, static_cast<FT_UInt>(recipe_.size));
    }
    GlyphImage image = style(box);
    image.code = 0xFFFD;
    image.advance = width + 2 * bearing + recipe_.tracking;
    return image;
}

// Sets picture, size and position only; callers add the code and advance. All layers are computed
// on one canvas with the mask placed `margin` pixels in from each side.
GlyphImage GlyphRasterizer::style(const GlyphMask& mask) const {
    GlyphImage image;
    if (mask.width == 0 || mask.height == 0) {
        return image;
    }
    const float radius = recipe_.hasOutline() ? recipe_.outline_radius : 0.0f;
    const bool shadow = recipe_.hasShadow();
    // Room for the outline and its soft edge, then for the shadow's offset and blur, so no effect
    // is cut off. A radius of 2 with a shadow offset of (2, 1) and a blur of 1 gives 3 + 2 + 3 =
    // 8.
    int margin = static_cast<int>(std::ceil(radius)) + 1;
    if (shadow) {
        margin += std::max(std::abs(recipe_.shadow_dx), std::abs(recipe_.shadow_dy)) +
                  static_cast<int>(std::ceil(recipe_.shadow_blur * 3));
    }
    const int w = mask.width + 2 * margin;
    const int h = mask.height + 2 * margin;
    const auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };

    std::vector<float> fill(static_cast<std::size_t>(w) * h, 0.0f);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            fill[at(x + margin, y + margin)] = mask.alpha[static_cast<std::size_t>(y) * mask.width + x];
        }
    }
    std::vector<float> outline = radius > 0 ? dilate(fill, w, h, radius) : std::vector<float>{};
    std::vector<float> shade;
    if (shadow) {
        // With an outline, the shadow is cast by the outlined shape, not by the bare glyph.
        shade = blur(radius > 0 ? outline : fill, w, h, recipe_.shadow_blur);
    }

    const std::uint32_t edge_color = edgeColor();
    const int line_top = mask.top - margin; // y of canvas row 0 from the baseline
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * h);
    int min_x = w, min_y = h, max_x = -1, max_y = -1;
    for (int y = 0; y < h; ++y) {
        // The fill runs from its top colour at the ascender to its bottom colour at the baseline.
        float t = metrics_.ascender > 0 ? std::clamp((static_cast<float>(line_top + y) + 0.5f +
                                                      static_cast<float>(metrics_.ascender)) /
                                                         static_cast<float>(metrics_.ascender),
                                                     0.0f, 1.0f)
                                        : 0.0f;
        // With an ascender of 20, the row at -20 has t = 0.025 and the row at -1 has 0.975; rows
        // below the baseline keep the bottom colour.
        const std::uint32_t fill_color = lerpColor(recipe_.fill_top, recipe_.fill_bottom, t);
        for (int x = 0; x < w; ++x) {
            Premultiplied p;
            if (shadow) {
                // Looks back by the offset: with dx = 2, column 10 takes the shade of column 8,
                // which moves the shadow right.
                int sx = x - recipe_.shadow_dx;
                int sy = y - recipe_.shadow_dy;
                if (sx >= 0 && sy >= 0 && sx < w && sy < h) {
                    p = premultiply(recipe_.shadow_color, shade[at(sx, sy)] * recipe_.shadow_opacity);
                }
            }
            if (radius > 0) {
                p = over(premultiply(recipe_.outline_color, outline[at(x, y)]), p);
            }
            // The fill goes on last. The outline also covers the area beneath it, so soft fill
            // edges blend into the outline colour.
            p = over(premultiply(fill_color, fill[at(x, y)]), p);
            const int alpha = static_cast<int>(std::lround(std::clamp(p.a, 0.0f, 1.0f) * 255.0f));
            std::uint32_t rgb = edge_color & 0xFFFFFF;
            // Only pixels whose rounded alpha is above zero widen the bounds, and for these p.a is
            // not zero, so the division below is defined.
            if (alpha > 0) {
                const auto channel = [&](float c) {
                    // Divides the alpha out again, since the picture stores plain colours beside
                    // their alpha.
                    return static_cast<std::uint32_t>(std::lround(std::clamp(c / p.a, 0.0f, 1.0f) * 255.0f));
                };
                rgb = (channel(p.r) << 16) | (channel(p.g) << 8) | channel(p.b);
                min_x = std::min(min_x, x);
                min_y = std::min(min_y, y);
                max_x = std::max(max_x, x);
                max_y = std::max(max_y, y);
            }
            argb[at(x, y)] = (static_cast<std::uint32_t>(alpha) << 24) | rgb;
        }
    }
    if (max_x < 0) {
        return image; // nothing visible
    }
    const int pad = recipe_.padding;
    // Visible columns 3 to 12 with a padding of 1 give a width of 12.
    image.width = max_x - min_x + 1 + 2 * pad;
    image.height = max_y - min_y + 1 + 2 * pad;
    // `mask.left - margin` is canvas column 0 relative to the pen; the rest moves to the first
    // visible column and back by the padding. Left 1, margin 3, min_x 1 and padding 1 give -2.
    image.left = mask.left - margin + min_x - pad;
    image.top = line_top + min_y - pad;
    // The padding is fully transparent but carries the edge colour, so filtering across the border
    // does not mix in black.
    image.argb.assign(static_cast<std::size_t>(image.width) * image.height, edge_color & 0xFFFFFF);
    for (int y = min_y; y <= max_y; ++y) {
        for (int x = min_x; x <= max_x; ++x) {
            image.argb[static_cast<std::size_t>(y - min_y + pad) * image.width + (x - min_x + pad)] =
                argb[at(x, y)];
        }
    }
    return image;
}

// Picks the outermost layer in use: shadow, then outline, then fill. The alpha byte is cleared.
std::uint32_t GlyphRasterizer::edgeColor() const {
    std::uint32_t color = recipe_.hasShadow()    ? recipe_.shadow_color
                          : recipe_.hasOutline() ? recipe_.outline_color
                                                 : recipe_.fill_top;
    return color & 0xFFFFFF;
}

bool GlyphRasterizer::hasKerning() const {
    return FT_HAS_KERNING(faces_->faces.front());
}

// Uses the main face only, so a pair with a character it lacks gets 0. The recipe's kerning switch
// is not consulted here. The unfitted value is rounded once: -40 (-0.625 pixels) gives -1 and -30
// gives 0.
int GlyphRasterizer::kerning(std::uint32_t first, std::uint32_t second) const {
    FT_Face main = faces_->faces.front();
    if (!FT_HAS_KERNING(main)) {
        return 0;
    }
    FT_UInt a = FT_Get_Char_Index(main, first);
    FT_UInt b = FT_Get_Char_Index(main, second);
    FT_Vector delta{0, 0};
    if (a == 0 || b == 0 || FT_Get_Kerning(main, a, b, FT_KERNING_UNFITTED, &delta) != 0) {
        return 0;
    }
    return roundPixels(delta.x);
}
