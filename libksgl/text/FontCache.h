#pragma once
// The running game's fonts, loaded once per file name (through the data folder) until cleared. It is
// the text layer's part of the running game's context.

#include <map>
#include <string>

#include "core/KSContext.h"
#include "core/KSObject.h"

class Font;

class FontCache : public KSContextPart {
public:
    static constexpr int kRank = kFeatureRank;
    // The running game's fonts.
    static FontCache& current();

    // The font of that file, loaded on first use.
    Ref<Font> get(const std::string& file_name);
    // Forgets every font; a font still in use lives until the end of the main-loop iteration.
    void clear();

private:
    std::map<std::string, Ref<Font>> fonts;
};
