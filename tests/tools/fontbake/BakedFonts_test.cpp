// Checks the four fonts the build stages for the game: what the engine reads from them, the
// advances and kerning against the typeface itself, and how their glyphs come out when drawn
// through the engine's own atlas and software device.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "BakedFont.h"
#include "FontRecipe.h"
#include "GlyphRasterizer.h"
#include "core/XMLElement.h"
#include "render/Bitmap.h"
#include "render/ImageData.h"
#include "support/RenderFixture.h"

namespace {

const std::string kFontsDir = std::string(QM_STAGE_DIR) + "/data/fonts/";

// The characters every game font must carry, written out here independently of the build's list.
std::vector<std::uint32_t> requiredCharacters() {
    std::vector<std::uint32_t> out;
    const auto range = [&](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t c = first; c <= last; ++c) {
            out.push_back(c);
        }
    };
    range(0x20, 0x7E);   // ASCII
    range(0xA0, 0xFF);   // Latin-1 Supplement
    range(0x100, 0x17F); // Latin Extended-A
    // Greek letters (the block's reserved and non-letter places left out).
    for (std::uint32_t c = 0x386; c <= 0x3CE; ++c) {
        if (c != 0x387 && c != 0x38B && c != 0x38D && c != 0x3A2) {
            out.push_back(c);
        }
    }
    range(0x400, 0x45F); // Cyrillic
    for (std::uint32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x2022, 0x20AC, 0xFFFD}) {
        out.push_back(c);
    }
    return out;
}

bool isTextFont(const std::string& name) {
    return name != "heading";
}

class BakedFontTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(font.load(kFontsDir + GetParam() + ".xml", error)) << error;
        std::optional<FontRecipe> r =
            KSLoadFontRecipe(std::string(QM_FONT_RECIPES_DIR) + "/" + GetParam() + ".font", error);
        ASSERT_TRUE(r) << error;
        recipe = *r;
    }

    BakedFont font;
    FontRecipe recipe;
};

// The typeface of a recipe opened with FreeType at the recipe's size.
class Face {
public:
    explicit Face(const FontRecipe& recipe) {
        if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, recipe.face.c_str(), 0, &face) != 0) {
            ADD_FAILURE() << "cannot open " << recipe.face;
            face = nullptr;
            return;
        }
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(recipe.size));
    }
    ~Face() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (lib != nullptr) {
            FT_Done_FreeType(lib);
        }
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    FT_Library lib = nullptr;
    FT_Face face = nullptr;
};

} // namespace

TEST_P(BakedFontTest, FileHasTheSectionsTheEngineReads) {
    Ref<XMLElement> root = XMLElement::initWithFile(kFontsDir + GetParam() + ".xml");
    std::set<std::string> sections;
    for (const auto& child : root->children()) {
        sections.insert(child->name());
    }
    EXPECT_EQ(sections, (std::set<std::string>{"info", "common", "pages", "chars", "kernings"}));
    EXPECT_GT(font.lineHeight(), 0);
    EXPECT_GT(font.base(), 0);
    EXPECT_LE(font.base(), font.lineHeight());
}

TEST_P(BakedFontTest, EveryRequiredCharacterHasAGlyph) {
    std::string missing;
    for (std::uint32_t c : requiredCharacters()) {
        if (font.glyphs().count(c) == 0) {
            missing += " " + std::to_string(c);
        }
    }
    EXPECT_EQ(missing, "");
    // Letters and the replacement glyph have ink; spaces do not.
    for (std::uint32_t c : {0x41u, 0x436u, 0x3A9u, 0xFFFDu, 0x20ACu}) {
        EXPECT_GT(font.glyphs().at(c).width, 0) << c;
    }
    EXPECT_EQ(font.glyphs().at(0x20).width, 0);
}

TEST_P(BakedFontTest, PagesExistAndFitOneAtlasTexture) {
    Ref<XMLElement> root = XMLElement::initWithFile(kFontsDir + GetParam() + ".xml");
    int pages = 0;
    for (const auto& section : root->children()) {
        if (section->name() != "pages") {
            continue;
        }
        for (const auto& page : section->children()) {
            const std::string file = page->attributes().get("file");
            EXPECT_EQ(file, GetParam() + "_" + page->attributes().get("id") + ".png");
            EXPECT_TRUE(std::filesystem::exists(kFontsDir + file)) << file;
            ++pages;
        }
    }
    EXPECT_GE(pages, 1);
    ASSERT_EQ(font.pages().size(), static_cast<std::size_t>(pages));
    for (const BakedFont::Page& page : font.pages()) {
        // With the atlas's one-texel border on each side, a page must still fit a 512 texture.
        EXPECT_LE(page.width + 2, 512);
        EXPECT_LE(page.height + 2, 512);
    }
}

TEST_P(BakedFontTest, GlyphRectanglesLieInsideTheirPageAndApart) {
    std::vector<std::pair<std::uint32_t, const BakedFont::Glyph*>> inked;
    for (const auto& [code, g] : font.glyphs()) {
        if (g.width == 0) {
            continue;
        }
        const BakedFont::Page& page = font.pages().at(static_cast<std::size_t>(g.page));
        EXPECT_GE(g.x, 0) << code;
        EXPECT_GE(g.y, 0) << code;
        EXPECT_LE(g.x + g.width, page.width) << code;
        EXPECT_LE(g.y + g.height, page.height) << code;
        inked.emplace_back(code, &g);
    }
    std::sort(inked.begin(), inked.end(),
              [](const auto& a, const auto& b) { return a.second->x < b.second->x; });
    for (std::size_t i = 0; i < inked.size(); ++i) {
        const BakedFont::Glyph& a = *inked[i].second;
        for (std::size_t j = i + 1; j < inked.size() && inked[j].second->x < a.x + a.width; ++j) {
            const BakedFont::Glyph& b = *inked[j].second;
            const bool overlap = a.page == b.page && b.y < a.y + a.height && a.y < b.y + b.height;
            EXPECT_FALSE(overlap) << inked[i].first << " and " << inked[j].first;
        }
    }
}

// The engine moves the pen by xadvance − xoffset: that must be the typeface's own advance.
TEST_P(BakedFontTest, PenAdvanceIsTheTypefacesAdvance) {
    Face face(recipe);
    ASSERT_NE(face.face, nullptr);
    int checked = 0;
    int offset_glyphs = 0;
    for (const auto& [code, g] : font.glyphs()) {
        if (code == 0xFFFD || FT_Get_Char_Index(face.face, code) == 0) {
            continue;
        }
        ASSERT_EQ(FT_Load_Char(face.face, code, KSFontLoadFlags(recipe.hinting)), 0);
        const int advance =
            static_cast<int>(std::lround(static_cast<double>(face.face->glyph->advance.x) / 64.0));
        EXPECT_EQ(g.xadvance - g.xoffset, advance + recipe.tracking) << "U+" << std::hex << code;
        offset_glyphs += g.xoffset != 0 ? 1 : 0;
        ++checked;
    }
    EXPECT_GE(checked, 500);
    EXPECT_GT(offset_glyphs, 100); // the rule matters: most glyphs have an offset
    EXPECT_GT(font.glyphs().at(0xFFFD).xadvance - font.glyphs().at(0xFFFD).xoffset, 0);
}

TEST_P(BakedFontTest, KerningIsTheTypefacesOwnBetweenExistingGlyphs) {
    Face face(recipe);
    ASSERT_NE(face.face, nullptr);
    const auto tabular = [&](std::uint32_t c) {
        return std::binary_search(recipe.tabular.begin(), recipe.tabular.end(), c);
    };
    std::size_t in_file = 0;
    for (const auto& [first, g] : font.glyphs()) {
        for (const auto& [second, amount] : g.kernings) {
            EXPECT_TRUE(font.glyphs().count(second)) << first << " " << second;
            EXPECT_NE(amount, 0);
            ++in_file;
        }
    }
    // Every pair FreeType reports (outside the tabular characters) is in the file with its amount.
    std::size_t from_typeface = 0;
    if (FT_HAS_KERNING(face.face)) {
        for (const auto& [first, g] : font.glyphs()) {
            FT_UInt a = FT_Get_Char_Index(face.face, first);
            if (a == 0 || tabular(first)) {
                continue;
            }
            for (const auto& [second, unused] : font.glyphs()) {
                FT_UInt b = FT_Get_Char_Index(face.face, second);
                FT_Vector delta{0, 0};
                if (b == 0 || tabular(second) ||
                    FT_Get_Kerning(face.face, a, b, FT_KERNING_UNFITTED, &delta) != 0) {
                    continue;
                }
                // Rounded to whole pixels as FreeType rounds (halves upwards).
                const int amount = static_cast<int>(std::floor(static_cast<double>(delta.x) / 64.0 + 0.5));
                if (amount != 0) {
                    ++from_typeface;
                    auto found = g.kernings.find(second);
                    ASSERT_NE(found, g.kernings.end()) << first << " " << second;
                    EXPECT_EQ(found->second, amount) << first << " " << second;
                }
            }
        }
        EXPECT_GT(from_typeface, 100u);
    }
    EXPECT_EQ(in_file, from_typeface);
}

TEST_P(BakedFontTest, GlyphColoursFollowTheFontsRole) {
    std::size_t white = 0, brown = 0, other = 0;
    for (const BakedFont::Page& page : font.pages()) {
        for (std::uint32_t p : page.argb) {
            if ((p >> 24) == 0) {
                continue;
            }
            const std::uint32_t rgb = p & 0xFFFFFF;
            white += rgb == 0xFFFFFF ? 1 : 0;
            brown += rgb == 0x3B2A1E ? 1 : 0;
            other += rgb != 0xFFFFFF && rgb != 0x3B2A1E ? 1 : 0;
        }
    }
    if (isTextFont(GetParam())) {
        EXPECT_GT(white, 1000u);
        EXPECT_EQ(brown + other, 0u); // pure white coverage, tinted by the text object
    } else {
        EXPECT_GT(white, 1000u);
        EXPECT_GT(brown, 1000u); // the baked outline and shadow
    }
}

TEST(BakedFonts, NumberFontDigitsShareOneAdvanceAndAreNotKerned) {
    BakedFont font;
    std::string error;
    ASSERT_TRUE(font.load(kFontsDir + "numbers.xml", error)) << error;
    const BakedFont::Glyph& zero = font.glyphs().at('0');
    for (char32_t d = U'0'; d <= U'9'; ++d) {
        const BakedFont::Glyph& g = font.glyphs().at(d);
        EXPECT_EQ(g.xadvance - g.xoffset, zero.xadvance - zero.xoffset) << char(d);
        for (char32_t e = U'0'; e <= U'9'; ++e) {
            EXPECT_EQ(g.kernings.count(e), 0u) << char(d) << char(e);
        }
    }
    // So every number of the same length measures the same.
    EXPECT_EQ(font.width(u"111 111"), font.width(u"808 088"));
}

// Each glyph drawn through the engine's atlas and software device at 1:1 must show the glyph as
// baked: crisp (no shift, no smear) and with nothing of its neighbours on the page.
TEST_P(BakedFontTest, GlyphsDrawnThroughTheEngineMatchTheBakedGlyphs) {
    GlyphRasterizer raster;
    std::string error;
    ASSERT_TRUE(raster.open(recipe, error)) << error;

    constexpr int kFrame = 1024;
    RenderFixture f(KSMakeSize(kFrame, kFrame), kFrame, kFrame);
    std::vector<Ref<ImageData>> pages;
    for (int p = 0;; ++p) {
        const std::string path = kFontsDir + GetParam() + "_" + std::to_string(p) + ".png";
        if (!std::filesystem::exists(path)) {
            break;
        }
        pages.push_back(f.render->loadBitmap(*Bitmap::initFromFile(path)));
        ASSERT_TRUE(pages.back());
    }
    ASSERT_EQ(pages.size(), font.pages().size());

    std::vector<std::uint32_t> codes;
    int pitch_x = 0, pitch_y = 0;
    for (const auto& [code, g] : font.glyphs()) {
        if (g.width > 0) {
            codes.push_back(code);
            pitch_x = std::max(pitch_x, g.width + 4);
            pitch_y = std::max(pitch_y, g.height + 4);
        }
    }
    const int columns = kFrame / pitch_x;
    const int per_frame = columns * (kFrame / pitch_y);
    double total_mean = 0; // of each glyph's mean difference per inked pixel, channels 0...255
    int glyph_count = 0;
    for (std::size_t first = 0; first < codes.size(); first += static_cast<std::size_t>(per_frame)) {
        const std::size_t last = std::min(codes.size(), first + static_cast<std::size_t>(per_frame));
        f.render->begin();
        f.render->setImageData(nullptr);
        f.render->setColor(KSMakeColor(0xFF000000u));
        f.render->drawRect(KSMakeRect(0, 0, kFrame, kFrame));
        f.render->setColor(KSMakeColor(0xFFFFFFFFu));
        for (std::size_t i = first; i < last; ++i) {
            const BakedFont::Glyph& g = font.glyphs().at(codes[i]);
            const ImageData& page = *pages[static_cast<std::size_t>(g.page)];
            // As the engine's font does: the rectangle in fractions of the page picture.
            const float pw = static_cast<float>(page.width()), ph = static_cast<float>(page.height());
            f.render->setImageData(
                &page, KSMakeRect(static_cast<float>(g.x) / pw, static_cast<float>(g.y) / ph,
                                  static_cast<float>(g.width) / pw, static_cast<float>(g.height) / ph));
            const int slot = static_cast<int>(i - first);
            f.render->drawRect(KSMakeRect(static_cast<float>((slot % columns) * pitch_x + 2),
                                          static_cast<float>((slot / columns) * pitch_y + 2),
                                          static_cast<float>(g.width), static_cast<float>(g.height)));
        }
        f.render->end();
        std::vector<std::uint32_t> frame;
        int fw = 0, fh = 0;
        ASSERT_TRUE(f.device->readFrame(frame, fw, fh));
        for (std::size_t i = first; i < last; ++i) {
            const std::uint32_t code = codes[i];
            std::optional<GlyphImage> ref = code == 0xFFFD ? raster.renderReplacement() : raster.render(code);
            ASSERT_TRUE(ref);
            const BakedFont::Glyph& g = font.glyphs().at(code);
            ASSERT_EQ(ref->width, g.width);
            ASSERT_EQ(ref->height, g.height);
            const int slot = static_cast<int>(i - first);
            const int ox = (slot % columns) * pitch_x + 2, oy = (slot / columns) * pitch_y + 2;
            double sum = 0;
            int ink = 0;
            for (int y = 0; y < g.height; ++y) {
                for (int x = 0; x < g.width; ++x) {
                    const std::uint32_t want = ref->argb[static_cast<std::size_t>(y) * g.width + x];
                    const std::uint32_t got = frame[static_cast<std::size_t>(oy + y) * fw + ox + x];
                    const double a = static_cast<double>(want >> 24) / 255.0;
                    for (int shift : {0, 8, 16}) {
                        // Over black the frame shows the colour times its alpha.
                        const double expected = static_cast<double>((want >> shift) & 0xFF) * a;
                        sum += std::abs(expected - static_cast<double>((got >> shift) & 0xFF));
                    }
                    ink += (want >> 24) > 0 ? 1 : 0;
                }
            }
            const double mean = sum / 3.0 / std::max(ink, 1);
            // Drawn at 1:1 the engine shows w − ½ texels over w pixels, so each edge of a glyph is
            // off by up to a quarter texel; a glyph shifted by a whole texel, or a neighbour pulled
            // in, differs by several times more.
            EXPECT_LT(mean, 128) << "U+" << std::hex << code;
            total_mean += mean;
            ++glyph_count;
        }
    }
    EXPECT_LT(total_mean / std::max(glyph_count, 1), 48);
}

INSTANTIATE_TEST_SUITE_P(GameFonts, BakedFontTest, ::testing::Values("body", "heading", "numbers", "small"),
                         [](const auto& info) { return info.param; });
