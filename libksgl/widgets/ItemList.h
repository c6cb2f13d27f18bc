#pragma once
// A vertical list of one-line text items of equal height; clicking an item selects it, draws it over
// the selection colour and reports its text to the scene operation named in "on_select".

#include <string>

#include "scene/DisplayObject.h"

class ItemList;

class ListItem : public DisplayObject {
public:
    using DisplayObject::initWithRect;
    void initWithRect(const KSRect& rect, Ref<KSObject> data);
    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }
    void setSelectedColor(Color color) { selected_color = color; }
    const Ref<KSObject>& data() const { return data_; }
    void setData(Ref<KSObject> data);
    // Selects this item in its list (and reports it); runs no handlers of its own.
    void buttonUp(int code, KSPoint point) override;
    void frame(float dt) override;

private:
    bool selected_ = false;
    Color selected_color{0xFFFFFFFFu};
    Ref<KSObject> data_;
};

class ItemList : public DisplayObject {
public:
    void init() override;
    // "on_select", "selection_color", "item_padding_left", "item_padding_top", "item_height", then the
    // common attributes.
    void setAttributes(const XMLAttributes& attributes) override;
    ListItem* addItem(const std::string& text, Ref<KSObject> data = nullptr);
    void selectItem(ListItem* item, bool no_sync = false);
    void deleteSelectedItem();
    void arrangeItems();
    // The selected item, or nullptr.
    ListItem* selectedItem() const;
    float lineHeight() const { return line_height; }

private:
    float line_height = 32.0f;
    Color background_color{0xFFA0A0A0u};
    Color selection_color{0xFFFFFFFFu};
    KSPoint item_padding;
    std::string on_select;
};
