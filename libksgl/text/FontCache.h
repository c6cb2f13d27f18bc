#pragma once
// The director's fonts, loaded once per file name for the life of the process (or until cleared).

#include <map>
#include <string>

#include "core/KSObject.h"

class Font;

class FontCache {
public:
    Ref<Font> get(const std::string& file_name);
    void clear();

private:
    std::map<std::string, Ref<Font>> fonts;
};
