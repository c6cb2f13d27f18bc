#pragma once
// Sprite files of the board's pieces (balls, cells, path markers) are read once per running game and
// kept parsed: a board makes several new sprites each move, and bots replay thousands of moves.

#include <string>

#include "core/KSGeometry.h"
#include "core/KSObject.h"

class Sprite;
class XMLElement;

class SpriteFileCache {
public:
    // The parsed root element of a data file (through the director's `getPath`), read on first use. A
    // missing file gives an empty element, as reading it directly would.
    static const XMLElement& root(const std::string& relative_path);
    // Loads a sprite from a cached file, exactly as the sprite's own `loadFromFile` would.
    static void load(Sprite& sprite, const std::string& relative_path);
    // A new sprite with that rectangle, loaded from a cached file.
    static Ref<Sprite> makeSprite(const KSRect& rect, const std::string& relative_path);
    // Forgets every cached file.
    static void clear();
};
