/*
 * Stacks text rows under one another and lets a click pick one. A mouse button released on a row
 * goes to its parent list, whose selectItem marks that row, unmarks the others and then calls the
 * scene operation. The selection lives in the rows' own flags, and selectedItem finds it by
 * searching them. Rows take their colour and padding from the list when addItem makes them, so the
 * attributes must be set before rows are added.
 */
#include "widgets/ItemList.h"

#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "text/Font.h"

void ListItem::initWithRect(const KSRect& rect, Ref<KSObject> data) {
    DisplayObject::initWithRect(rect);
    data_ = std::move(data);
}

void ListItem::setData(Ref<KSObject> data) {
    // The old data goes to KSReleaseLater instead of being dropped here, and the new reference
    // then fills the emptied field.
    KSReleaseLater(std::move(data_));
    data_ = std::move(data);
}

void ListItem::buttonUp(int, KSPoint) {
    if (auto* list = dynamic_cast<ItemList*>(parent())) {
        list->selectItem(this);
    }
}

void ListItem::frame(float dt) {
    if (Render* r = render().get()) {
        if (selected_) {
            r->pushColor();
            r->setImageData(nullptr);
            // The bar takes the selection colour itself, with only the inherited opacity: multiplied
            // into the list's ink it would come out at least as dark as the text drawn on it.
            r->setColor(KSMakeColor((r->color().rep & 0xFF000000u) | 0x00FFFFFFu));
            // With an inherited colour of 0x80FF0000 the bar starts from 0x80FFFFFF, so only the
            // opacity 0x80 carries over.
            r->multColor(selected_color);
            r->drawRect(rect());
            r->popColor();
        }
        Font* f = font();
        const std::string* own = text();
        if (f != nullptr && own != nullptr) {
            r->push();
            r->translate(rect().origin);
            r->translate(padding());
            f->draw(*own);
            r->pop();
        }
    }
    DisplayObject::frame(dt);
}

void ItemList::init() {
    DisplayObject::init();
    line_height = 32.0f;
    background_color = Color{0xFFA0A0A0u};
    selection_color = Color{0xFFFFFFFFu};
    item_padding = KSZeroPoint;
    on_select.clear();
    setStateStop(true);
}

void ItemList::setAttributes(const XMLAttributes& a) {
    if (const std::string* v = a.find("on_select")) {
        on_select = *v;
    }
    if (const std::string* v = a.find("selection_color")) {
        selection_color = KSMakeColorFromCString(*v);
    }
    if (const std::string* v = a.find("item_padding_left")) {
        item_padding.x = PlistValue(*v).floatValue();
    }
    if (const std::string* v = a.find("item_padding_top")) {
        item_padding.y = PlistValue(*v).floatValue();
    }
    if (const std::string* v = a.find("item_height")) {
        line_height = PlistValue(*v).floatValue();
    }
    DisplayObject::setAttributes(a);
}

ListItem* ItemList::addItem(const std::string& text, Ref<KSObject> data) {
    // All children count, not just rows: with three children and a height of 32 the new row starts
    // at y = 96.
    const float n = static_cast<float>(children().size());
    auto item = KSMake<ListItem>();
    item->initWithRect(KSMakeRect(0, n * line_height, rect().size.width, line_height), std::move(data));
    item->setText(text);
    item->setSelectedColor(selection_color);
    item->setPadding(item_padding);
    addChild(item);
    return item.get();
}

// A null `item` clears the selection and reports nothing; `no_sync` marks the row silently.
// Picking the row already selected reports it again.
void ItemList::selectItem(ListItem* item, bool no_sync) {
    for (const auto& child : children()) {
        if (auto* entry = dynamic_cast<ListItem*>(child.get())) {
            entry->setSelected(entry == item);
        }
    }
    if (no_sync || item == nullptr || on_select.empty()) {
        return;
    }
    if (Scene* s = scene()) {
        const std::string* label = item->text();
        s->callOperation(on_select, HandlerArg{label ? *label : std::string(), nullptr});
    }
}

ListItem* ItemList::selectedItem() const {
    for (const auto& child : children()) {
        if (auto* entry = dynamic_cast<ListItem*>(child.get()); entry != nullptr && entry->selected()) {
            return entry;
        }
    }
    return nullptr;
}

void ItemList::deleteSelectedItem() {
    if (ListItem* item = selectedItem()) {
        removeChild(item);
    }
    // Closes the gap, which addItem relies on: with the second of four rows gone and the rest
    // unmoved, the next row would land at 96, on top of the last one.
    arrangeItems();
}

void ItemList::arrangeItems() {
    float y = 0.0f;
    for (const auto& child : children()) {
        child->moveTo({0.0f, y});
        y += line_height;
    }
}
