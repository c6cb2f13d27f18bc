#pragma once
// Text shown with the object's bitmap font: one line placed by its alignment, or, with a width and a
// line height, wrapped at word boundaries. The text is a key into the current string table: what is
// shown is its translation, or the key itself. Wrapped lines are translated when the text is set; a
// single line follows the table at every frame.
//
// A single line with a width and fit="shrink" that is wider than its width is drawn smaller, just small
// enough to fit, keeping its place by its alignment and the middle of its line (a long word on a ribbon
// of fixed art). Without it a line is always drawn at the font's size, however wide.

#include <string>
#include <vector>

#include "scene/DisplayObject.h"

class Text : public DisplayObject {
public:
    void init() override;
    using DisplayObject::initWithRect;
    void initWithRect(const KSRect& rect, const std::string& text);
    void initWithRect(const KSRect& rect, const std::string& text, TextAlign align);

    void setText(std::string_view text) override;
    // The common attributes, then "line_height" and "fit"; wraps when both the width and the line height
    // are set.
    void setAttributes(const XMLAttributes& attributes) override;
    void splitText();
    void frame(float dt) override;

    float lineHeight() const { return line_height; }
    void setLineHeight(float height) { line_height = height; }
    // The wrapped lines (empty until the text is first wrapped).
    const std::vector<std::string>& lines() const { return lines_; }
    bool isWrapped() const { return has_lines; }
    bool shrinksToFit() const { return shrink_to_fit; }
    void setShrinksToFit(bool shrink) { shrink_to_fit = shrink; }
    // The scale a single line `width` pixels wide is drawn at: below 1 only when it shrinks to fit.
    float fitScale(float width) const;

protected:
    // The x where a line of that width starts, by the alignment, relative to the rectangle.
    float lineStart(float width) const;

private:
    std::vector<std::string> lines_;
    bool has_lines = false;
    // Wrapping was asked for before the font was known (a font inherited from a parent the text is not
    // attached to yet): it is done at the first frame that has a font.
    bool split_pending = false;
    float line_height = 0.0f;
    bool shrink_to_fit = false;
};
