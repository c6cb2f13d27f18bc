#pragma once
// A recipe parsed from text in a test; a parse error fails the test and gives an empty recipe.

#include <gtest/gtest.h>
#include <string>

#include "Recipe.h"
#include "RecipeParser.h"

namespace sfx {
inline Recipe parse(const std::string& text) {
    std::string error;
    auto r = parseRecipe(text, &error);
    EXPECT_TRUE(r.has_value()) << error;
    return r ? *r : Recipe{};
}
} // namespace sfx
