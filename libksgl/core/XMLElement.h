#pragma once
// The engine's in-memory form of an XML file: elements with their names, attributes (as text) and
// child elements in document order. Text, comments and processing instructions are dropped.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/KSObject.h"

namespace pugi {
class xml_node;
}

// Attribute name → value, in document order; a name given twice keeps its first place and its later value.
class XMLAttributes {
public:
    using Entry = std::pair<std::string, std::string>;

    // The value of `name`, or nullptr when the attribute is absent.
    const std::string* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    // The value of `name`, or `fallback` when absent.
    std::string get(std::string_view name, std::string_view fallback = {}) const;
    void set(std::string_view name, std::string_view value);

    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

private:
    std::vector<Entry> entries;
};

class XMLElement : public KSObject {
public:
    // The tree of the file at `path` (opened unchanged). A missing file, or one that yields no root
    // element, gives an empty element: no name, no attributes, no children. A file that is there but
    // is not well-formed XML is logged in one line: the file, the line and the parser's reason.
    static Ref<XMLElement> initWithFile(const std::string& path);
    // The same from XML text; `source` names the text in the log line of an XML error ("" logs nothing).
    static Ref<XMLElement> initWithString(std::string_view text, std::string_view source = {});
    // Builds the element and all its descendants from a parsed reader element.
    static Ref<XMLElement> initWithUnderlying(const pugi::xml_node& node);

    const std::string& name() const { return name_; }
    const std::vector<Ref<XMLElement>>& children() const { return children_; }
    const XMLAttributes& attributes() const { return attributes_; }

    std::string description() const override;

private:
    static Ref<XMLElement> build(const pugi::xml_node& node, int depth);

    std::string name_;
    std::vector<Ref<XMLElement>> children_;
    XMLAttributes attributes_;
};

// The log line of XML that does not parse: "<source>:<line>: not well-formed XML: <reason>", the line
// counted from 1 up to the byte `offset` of `text` where the parser stopped.
std::string KSXmlErrorLine(std::string_view source, std::string_view text, std::ptrdiff_t offset,
                           std::string_view reason);
