/*
 * Splits a definition at its first colon and keeps that colon in the operation's name.
 */
#include "scene/EventHandler.h"

Ref<EventHandler> EventHandler::initWithName(std::string_view event_name, std::string_view definition) {
    auto handler = KSMake<EventHandler>();
    handler->name_ = event_name;
    std::size_t colon = definition.find(':');
    if (colon == std::string_view::npos) {
        handler->selector_name = definition;
        return handler;
    }
    handler->selector_name = std::string(definition.substr(0, colon)) + ":";
    std::string_view rest = definition.substr(colon + 1);
    // For "open:door:x" the name is "open:" and the argument "door"; without a second colon the
    // whole rest is taken.
    handler->arg_ = HandlerArg{std::string(rest.substr(0, rest.find(':'))), nullptr};
    return handler;
}
