/*
 * Parses XML with pugixml and copies the result into a tree of reference-counted elements. Files
 * go through the text path, and a parsed root goes on to a recursive builder that copies names and
 * attributes, so the tree outlives the parser's document. Failures yield an empty element, so
 * callers test for an empty name rather than null.
 */
#include "core/XMLElement.h"

#include <algorithm>
#include <pugixml.hpp>

#include "core/KSFile.h"
#include "core/KSLog.h"

// The pointer refers into the stored entries, so a later set() can invalidate it or change its
// text.
const std::string* XMLAttributes::find(std::string_view name) const {
    for (const auto& entry : entries) {
        if (entry.first == name) {
            return &entry.second;
        }
    }
    return nullptr;
}

std::string XMLAttributes::get(std::string_view name, std::string_view fallback) const {
    const std::string* value = find(name);
    return value ? *value : std::string(fallback);
}

void XMLAttributes::set(std::string_view name, std::string_view value) {
    for (auto& entry : entries) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    entries.emplace_back(std::string(name), std::string(value));
}

namespace {
// Element nesting deeper than this is not built (a guard against pathological files).
constexpr int kMaxDepth = 512;
} // namespace

std::string KSXmlErrorLine(std::string_view source, std::string_view text, std::ptrdiff_t offset,
                           std::string_view reason) {
    const std::size_t end = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), text.size());
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(
                                     text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    return KSFormat("%@:%u: not well-formed XML: %@", source, line, reason);
}

Ref<XMLElement> XMLElement::initWithFile(const std::string& path) {
    auto bytes = KSReadFile(path);
    if (!bytes) {
        return KSMake<XMLElement>();
    }
    return initWithString(*bytes, path);
}

Ref<XMLElement> XMLElement::initWithString(std::string_view text, std::string_view source) {
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        if (!source.empty()) {
            KSLogLine(KSXmlErrorLine(source, text, result.offset, result.description()));
        }
        return KSMake<XMLElement>();
    }
    pugi::xml_node root = document.document_element();
    if (!root) {
        return KSMake<XMLElement>();
    }
    return initWithUnderlying(root);
}

Ref<XMLElement> XMLElement::initWithUnderlying(const pugi::xml_node& node) {
    return build(node, 0);
}

Ref<XMLElement> XMLElement::build(const pugi::xml_node& node, int depth) {
    auto element = KSMake<XMLElement>();
    element->name_ = node.name();
    for (pugi::xml_attribute attribute : node.attributes()) {
        // Going through set() merges a repeated attribute instead of storing it twice.
        element->attributes_.set(attribute.name(), attribute.value());
    }
    // Bounds the recursion: the root has depth 0, and an element at depth 512 keeps its name and
    // attributes but loses its children.
    if (depth < kMaxDepth) {
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_element) {
                element->children_.push_back(build(child, depth + 1));
            }
        }
    }
    return element;
}

std::string XMLElement::description() const {
    std::string out = "<" + name_;
    for (const auto& [name, value] : attributes_) {
        out.append(" ").append(name).append("=\"").append(value).append("\"");
    }
    // Children show only in the ending: "/>" means there are none.
    out += children_.empty() ? "/>" : ">";
    return out;
}
