#pragma once
// XML property lists: the published XML format (root "plist", version "1.0") for trees of
// dictionaries, arrays, strings, integers, reals and booleans. String tables, the users file, level
// files, the level list, shop tables, scene sizes and atlas dumps are stored this way.
//
// Values: PlistValue is a small value. Arrays and dictionaries inside it are shared containers:
// copying a PlistValue that holds one shares the container (the way the files' readers and writers
// hand records around, so a record changed in place is saved by its owner). deepCopy() makes an
// independent tree.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

class PlistArray;
class PlistDictionary;
using PlistArrayRef = std::shared_ptr<PlistArray>;
using PlistDictionaryRef = std::shared_ptr<PlistDictionary>;

class PlistValue {
public:
    enum class Kind { None, Boolean, Integer, Real, String, Array, Dictionary };

    PlistValue() = default;
    PlistValue(bool v) : value(v) {}
    PlistValue(int v) : value(std::int64_t{v}) {}
    PlistValue(unsigned v) : value(std::int64_t{v}) {}
    PlistValue(long v) : value(std::int64_t{v}) {}
    PlistValue(long long v) : value(std::int64_t{v}) {}
    PlistValue(unsigned long v) : value(static_cast<std::int64_t>(v)) {}
    PlistValue(double v) : value(v) {}
    PlistValue(float v) : value(double{v}) {}
    PlistValue(std::string v) : value(std::move(v)) {}
    PlistValue(std::string_view v) : value(std::string(v)) {}
    PlistValue(const char* v) : value(std::string(v ? v : "")) {}
    PlistValue(PlistArrayRef v);
    PlistValue(PlistDictionaryRef v);

    // A new empty container.
    static PlistValue makeArray();
    static PlistValue makeDictionary();

    Kind kind() const { return static_cast<Kind>(value.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isString() const { return kind() == Kind::String; }
    bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Real; }

    // Conversions that accept a number, a boolean or a decimal string alike; none gives 0 or false.
    std::int64_t intValue() const;
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    bool boolValue() const;
    // The text of a string; a number's or boolean's text; "" for containers and none.
    std::string stringValue() const;

    // The string itself, or nullptr when this is no string.
    const std::string* asString() const { return std::get_if<std::string>(&value); }
    // The shared container, or nullptr when this is not one.
    const PlistArrayRef& asArray() const;
    const PlistDictionaryRef& asDictionary() const;

    PlistValue deepCopy() const;

    // Text for logging ("%@").
    std::string description() const;

    // Deep comparison; an integer and a real are never equal.
    bool operator==(const PlistValue& other) const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, PlistArrayRef, PlistDictionaryRef>
        value;
};

class PlistArray {
public:
    PlistArray() = default;
    PlistArray(std::initializer_list<PlistValue> values) : items(values) {}

    std::size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    // The value at `index`; none outside the array.
    const PlistValue& at(std::size_t index) const;
    PlistValue& operator[](std::size_t index) { return items[index]; }
    void append(PlistValue v) { items.push_back(std::move(v)); }
    void insert(std::size_t index, PlistValue v);
    void erase(std::size_t index);
    void clear() { items.clear(); }

    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }

private:
    std::vector<PlistValue> items;
};

// A dictionary that keeps its keys in the order they were first set (document order when read).
class PlistDictionary {
public:
    using Entry = std::pair<std::string, PlistValue>;

    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // The value for `key`, or nullptr.
    const PlistValue* find(std::string_view key) const;
    PlistValue* find(std::string_view key);
    // The value for `key`, none when absent.
    const PlistValue& get(std::string_view key) const;
    // Sets the value; a new key goes last, an existing key keeps its place.
    void set(std::string_view key, PlistValue v);
    void remove(std::string_view key);
    void clear();
    std::vector<std::string> keys() const;

    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

private:
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> index;
};

// Reading and writing the XML form.
class PropertyList {
public:
    // The root value of XML property-list text; nothing when it is not in the format. Text that is not
    // well-formed XML is logged when `source` names it (the file, the line and the parser's reason).
    static std::optional<PlistValue> parse(std::string_view text, std::string_view source = {});
    // The root value of a file; nothing when the file is missing, unreadable or not in the format (a
    // file that is there but is not well-formed XML is logged).
    static std::optional<PlistValue> readFile(const std::string& path);
    // The root dictionary (array) of a file; nullptr when missing, unreadable, not in the format or
    // the root is of another kind.
    static PlistDictionaryRef readDictionary(const std::string& path);
    static PlistArrayRef readArray(const std::string& path);

    // The XML text of a root value, or nothing with `error` set to a description of what cannot be
    // written (a value of no kind, containers nested too deep). Characters of strings and keys that XML
    // cannot carry (control characters) are left out, with one log line.
    static std::optional<std::string> serialize(const PlistValue& root, std::string* error);
    // Serialises and writes atomically. Returns "" on success, else the error description; the
    // previous file stays intact when anything fails.
    static std::string writeFile(const PlistValue& root, const std::string& path);
};
