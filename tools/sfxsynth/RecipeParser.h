#pragma once
// Reading recipe text (the format of art/sound/*.sfx, described in docs/sound.md).

#include <optional>
#include <string>
#include <string_view>

#include "Recipe.h"

namespace sfx {

// The recipe, or nothing with `error` set to "line N: what is wrong".
std::optional<Recipe> parseRecipe(std::string_view text, std::string* error);

// The same for a file; an unreadable file is an error too.
std::optional<Recipe> loadRecipe(const std::string& path, std::string* error);

} // namespace sfx
