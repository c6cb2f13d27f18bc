/*
 * Connects the controls of the gallery's screen file to handlers that report what happened in one
 * text on the screen. The handlers find their objects by name at the moment they run, and skip a
 * missing one, since a control is there only while its page is.
 */
#include "GalleryScene.h"

#include "app/Director.h"
#include "core/KSLog.h"
#include "core/PropertyList.h"
#include "widgets/ItemList.h"
#include "widgets/Progress.h"
#include "widgets/TextInput.h"

void GalleryScene::open() {
    auto gallery = DisplayObject::make<GalleryScene>();
    gallery->loadFromFile(SCREEN_FILE);
    Director::setScene(gallery);
}

void GalleryScene::init() {
    BaseScene::init();
    registerOperation("echo:", OperationWithArg([this](const HandlerArg& arg) { echo(arg.text); }));
    registerOperation(
        "sliderMoved:", OperationWithArg([this](const HandlerArg& arg) {
            const float value = PlistValue(arg.text).floatValue();
            if (auto* bar = dynamic_cast<Progress*>(getChildByName("demo_progress"))) {
                bar->setValue(value);
            }
            // Adding 0.5 before the cast, which cuts off the fraction, rounds to the nearest
            // percent: 0.347 becomes 35.2 and shows 35.
            echo(KSFormat("The slider stands at %i %%.", static_cast<int>(value * 100.0f + 0.5f)));
        }));
    registerOperation("listSelected:", OperationWithArg([this](const HandlerArg& arg) {
                          echo("Chosen from the list: " + arg.text);
                      }));
    registerOperation("nameEntered", Operation([this] {
                          const std::string* name =
                              getChildByName("demo_input") ? getChildByName("demo_input")->text() : nullptr;
                          // With no input object, or none that gives a text, the greeting is
                          // "Hello, !".
                          echo("Hello, " + (name ? *name : std::string()) + "!");
                      }));
}

void GalleryScene::frame(float dt) {
    // The controls page's list gets its entries when the page appears.
    if (auto* list = dynamic_cast<ItemList*>(getChildByName("demo_list"));
        list != nullptr && !list->hasChildren()) {
        // The check for children above runs each frame; it keeps the entries from being added
        // again, and fills a newly made, empty list.
        for (const char* entry : {"Heather", "Bracken", "Gorse", "Bilberry"}) {
            list->addItem(entry);
        }
    }
    BaseScene::frame(dt);
}

void GalleryScene::echo(const std::string& message) {
    if (DisplayObject* text = getChildByName("echo")) {
        text->setText(message);
    }
}
