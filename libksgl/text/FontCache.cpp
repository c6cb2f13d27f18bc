/*
 * Loads a font on its first request and hands out that same object for the exact same name string
 * until clear() empties the map.
 */
#include "text/FontCache.h"

#include "text/Font.h"

FontCache& FontCache::current() {
    return KSContext::current().part<FontCache>();
}

Ref<Font> FontCache::get(const std::string& file_name) {
    auto it = fonts.find(file_name);
    if (it != fonts.end()) {
        return it->second;
    }
    Ref<Font> font = Font::initFromFile(file_name);
    fonts[file_name] = font;
    return font;
}

void FontCache::clear() {
    for (auto& [name, font] : fonts) {
        KSReleaseLater(std::move(font));
    }
    fonts.clear();
}
