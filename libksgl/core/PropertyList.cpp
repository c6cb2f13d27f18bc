/*
 * Reads XML property lists into PlistValue trees, writes them back, and converts, compares and
 * copies the values. Reading runs from PropertyList::parse through pugixml to readValue, which
 * recurses by way of readArray and readDictionary; a failure at any depth is passed up, so the
 * caller gets a whole tree or nothing. writeValue recurses in the same way and appends to a single
 * string. Containers are held by shared reference, so copies of a value share them unless deepCopy
 * is used. PlistDictionary keeps its entries in insertion order beside an index of their
 * positions, and both must change together.
 */
#include "core/PropertyList.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>

#include "core/KSFile.h"
#include "core/KSLog.h"
#include "core/XMLElement.h"

namespace {

// Shared by readValue, writeValue and deepEqual. The root has depth 0, so a value at depth 256 is
// still accepted and one at 257 is refused.
constexpr int kMaxDepth = 256;

// Lets PlistArray::at and PlistDictionary::get return a reference on a miss; it stays valid for
// the life of the process.
const PlistValue& noneValue() {
    static const PlistValue none;
    return none;
}

std::string_view trimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) {
        ++i;
    }
    return s.substr(i);
}

// A leading decimal integer with optional sign; text after it is ignored ("12.7" gives 12).
std::int64_t parseLeadingInt(std::string_view s) {
    s = trimLeft(s);
    // std::from_chars takes a minus sign but neither a plus sign nor leading blanks, so both are
    // removed first.
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
    }
    std::int64_t v = 0;
    auto result = std::from_chars(s.data(), s.data() + s.size(), v);
    // Too many digits clamp to the limit on the side of the sign instead of giving 0.
    if (result.ec == std::errc::result_out_of_range) {
        return (!s.empty() && s[0] == '-') ? INT64_MIN : INT64_MAX;
    }
    return result.ec == std::errc() ? v : 0;
}

// Reads the longest leading number and ignores what follows, so "12.5pt" gives 12.5. Whatever
// std::from_chars rejects, numbers out of range included, gives 0.
double parseLeadingReal(std::string_view s) {
    s = trimLeft(s);
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
    }
    double v = 0.0;
    auto result = std::from_chars(s.data(), s.data() + s.size(), v);
    return result.ec == std::errc() ? v : 0.0;
}

// "true"/"yes" (any case, by their first letter) or a non-zero number.
bool parseBool(std::string_view s) {
    s = trimLeft(s);
    if (s.empty()) {
        return false;
    }
    char c = s[0];
    if (c == 'Y' || c == 'y' || c == 'T' || c == 't') {
        return true;
    }
    // Other words hold no number and give false, so "no" is false, while "0.5" is true.
    return parseLeadingReal(s) != 0.0;
}

// Infinity and NaN are spelled the way readValue accepts them. For the rest, std::to_chars without
// a precision gives the shortest text that reads back as the same double, so 0.1 stays "0.1".
std::string realText(double v) {
    if (std::isnan(v)) {
        return "nan";
    }
    if (std::isinf(v)) {
        return v > 0 ? "+infinity" : "-infinity";
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// ---- reading ----

bool isElement(const pugi::xml_node& n) {
    return n.type() == pugi::node_element;
}

// The character data of an element (text and CDATA), or nothing when it holds child elements.
std::optional<std::string> elementText(const pugi::xml_node& node) {
    std::string text;
    // A comment or a CDATA section splits a text into several nodes, so the pieces are joined. An
    // element without content gives an empty string, which is a value and not a failure.
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        } else if (isElement(child)) {
            return std::nullopt;
        }
    }
    return text;
}

bool isBlank(std::string_view s) {
    return trimLeft(s).empty();
}

std::optional<PlistValue> readValue(const pugi::xml_node& node, int depth);

std::optional<PlistValue> readArray(const pugi::xml_node& node, int depth) {
    auto array = std::make_shared<PlistArray>();
    for (pugi::xml_node child : node.children()) {
        // The parse options keep whitespace, so the blanks between elements turn up here as text
        // and must be let through. Other plain text makes the array invalid.
        if (child.type() == pugi::node_pcdata && !isBlank(child.value())) {
            return std::nullopt;
        }
        if (!isElement(child)) {
            continue;
        }
        // One unreadable item fails the whole array; skipping it would shift the positions of the
        // items after it.
        auto value = readValue(child, depth + 1);
        if (!value) {
            return std::nullopt;
        }
        array->append(std::move(*value));
    }
    return PlistValue(array);
}

std::optional<PlistValue> readDictionary(const pugi::xml_node& node, int depth) {
    auto dictionary = std::make_shared<PlistDictionary>();
    // Holds the state of the loop: empty means that a key element must come next, filled means
    // that the next element is its value. Two keys in a row fail, because readValue knows no
    // element of that name.
    std::optional<std::string> pending_key;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata && !isBlank(child.value())) {
            return std::nullopt;
        }
        if (!isElement(child)) {
            continue;
        }
        if (!pending_key) {
            if (std::string_view(child.name()) != "key") {
                return std::nullopt;
            }
            pending_key = elementText(child);
            if (!pending_key) {
                return std::nullopt;
            }
            continue;
        }
        auto value = readValue(child, depth + 1);
        if (!value) {
            return std::nullopt;
        }
        // A repeated key replaces the earlier value but keeps the earlier place in the order.
        dictionary->set(*pending_key, std::move(*value));
        pending_key.reset();
    }
    if (pending_key) {
        return std::nullopt; // a key without a value
    }
    return PlistValue(dictionary);
}

// Stricter than parseLeadingInt: apart from surrounding blanks and one sign, the text must be
// digits to its end. " 42 " passes; "12.7", "+" and the empty text fail.
bool isIntegerText(std::string_view s) {
    s = trimLeft(s);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        s.remove_prefix(1);
    }
    if (s.empty()) {
        return false;
    }
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::optional<PlistValue> readValue(const pugi::xml_node& node, int depth) {
    // Both container readers come through here for their children, so this one test bounds the
    // whole recursion.
    if (depth > kMaxDepth) {
        return std::nullopt;
    }
    std::string_view name = node.name();
    if (name == "dict") {
        return readDictionary(node, depth);
    }
    if (name == "array") {
        return readArray(node, depth);
    }
    if (name == "true" || name == "false") {
        return PlistValue(name == "true");
    }
    auto text = elementText(node);
    if (!text) {
        return std::nullopt;
    }
    // Dates and data stay plain text and are not decoded. As their kind is String, writeValue
    // writes them back as string elements.
    if (name == "string" || name == "date" || name == "data") {
        return PlistValue(std::move(*text));
    }
    if (name == "integer") {
        // The form is checked first, because parseLeadingInt would turn "12abc" into 12 and "abc"
        // into 0 without a sign of failure.
        if (!isIntegerText(*text)) {
            return std::nullopt;
        }
        return PlistValue(parseLeadingInt(*text));
    }
    if (name == "real") {
        std::string_view t = trimLeft(*text);
        if (t == "nan") {
            return PlistValue(std::nan(""));
        }
        if (t == "+infinity" || t == "infinity" || t == "inf") {
            return PlistValue(HUGE_VAL);
        }
        if (t == "-infinity" || t == "-inf") {
            return PlistValue(-HUGE_VAL);
        }
        char* end = nullptr;
        // strtod needs a terminated string, which a view does not promise. If it leaves end at the
        // start, no number was found; text after a number is ignored.
        std::string copy(t);
        double v = std::strtod(copy.c_str(), &end);
        if (end == copy.c_str()) {
            return std::nullopt;
        }
        return PlistValue(v);
    }
    // An element of an unknown name fails the whole list.
    return std::nullopt;
}

// ---- writing ----

// True for a byte that XML 1.0 cannot carry in any form (the C0 controls but tab, line feed and carriage
// return).
bool notInXml(char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// Appends text with the XML escapes. Characters that XML cannot carry are left out and counted, so one
// string never keeps a whole file from being written.
void appendEscaped(std::string& out, std::string_view text, std::size_t& left_out) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;"; // a raw carriage return would be folded into the line end on reading
            break;
        default:
            if (notInXml(c)) {
                ++left_out;
            } else {
                out += c;
            }
        }
    }
}

// Appends one value, indented by a tab per level and ended by a line break. The error pointer is
// written without a test, so it must not be null. After a false return, out holds an unfinished
// text that the caller has to throw away.
bool writeValue(std::string& out, const PlistValue& v, int depth, std::string* error, std::size_t& left_out) {
    // Also stops a container that holds itself, which would otherwise recurse without end.
    if (depth > kMaxDepth) {
        *error = "containers nested too deep (or containing themselves)";
        return false;
    }
    std::string indent(static_cast<std::size_t>(depth), '\t');
    switch (v.kind()) {
    // The format has no element for an absent value, so a single one anywhere in the tree fails
    // the whole write.
    case PlistValue::Kind::None:
        *error = "a value of no kind cannot be written";
        return false;
    case PlistValue::Kind::Boolean:
        out += indent + (v.boolValue() ? "<true/>\n" : "<false/>\n");
        return true;
    case PlistValue::Kind::Integer:
        out += indent + "<integer>" + std::to_string(v.intValue()) + "</integer>\n";
        return true;
    case PlistValue::Kind::Real:
        out += indent + "<real>" + realText(v.doubleValue()) + "</real>\n";
        return true;
    case PlistValue::Kind::String:
        out += indent + "<string>";
        appendEscaped(out, *v.asString(), left_out);
        out += "</string>\n";
        return true;
    case PlistValue::Kind::Array: {
        const auto& array = *v.asArray();
        // An empty array gets the short form, which readArray turns back into an empty array.
        if (array.empty()) {
            out += indent + "<array/>\n";
            return true;
        }
        out += indent + "<array>\n";
        for (const PlistValue& item : array) {
            if (!writeValue(out, item, depth + 1, error, left_out)) {
                return false;
            }
        }
        out += indent + "</array>\n";
        return true;
    }
    case PlistValue::Kind::Dictionary: {
        const auto& dictionary = *v.asDictionary();
        if (dictionary.empty()) {
            out += indent + "<dict/>\n";
            return true;
        }
        out += indent + "<dict>\n";
        for (const auto& [key, item] : dictionary) {
            // The extra tab lines the key up with its value, which is written one level deeper.
            out += indent + "\t<key>";
            appendEscaped(out, key, left_out);
            out += "</key>\n";
            if (!writeValue(out, item, depth + 1, error, left_out)) {
                return false;
            }
        }
        out += indent + "</dict>\n";
        return true;
    }
    }
    return false;
}

bool deepEqual(const PlistValue& a, const PlistValue& b, int depth);

} // namespace

// ---- PlistValue ----

PlistValue::PlistValue(PlistArrayRef v) {
    // A null reference is not stored: writeValue, deepEqual and description dereference the
    // container of an Array value without a check.
    if (v) {
        value = std::move(v);
    }
}

PlistValue::PlistValue(PlistDictionaryRef v) {
    // The same rule as for arrays, for the same callers.
    if (v) {
        value = std::move(v);
    }
}

PlistValue PlistValue::makeArray() {
    return PlistValue(std::make_shared<PlistArray>());
}
PlistValue PlistValue::makeDictionary() {
    return PlistValue(std::make_shared<PlistDictionary>());
}

std::int64_t PlistValue::intValue() const {
    switch (kind()) {
    case Kind::Boolean:
        return std::get<bool>(value) ? 1 : 0;
    case Kind::Integer:
        return std::get<std::int64_t>(value);
    case Kind::Real: {
        double d = std::get<double>(value);
        // Converting NaN or an out-of-range double to an integer is undefined in C++, so these
        // cases are settled before the cast.
        if (std::isnan(d)) {
            return 0;
        }
        // The limit lies a little below 2^63, about 9.223e18, so whatever passes both tests fits.
        // Values between the two clamp early: 9.21e18 gives INT64_MAX.
        if (d >= 9.2e18) {
            return INT64_MAX;
        }
        if (d <= -9.2e18) {
            return INT64_MIN;
        }
        // Drops the fraction towards zero: -2.7 gives -2.
        return static_cast<std::int64_t>(d);
    }
    case Kind::String:
        return parseLeadingInt(std::get<std::string>(value));
    default:
        return 0;
    }
}

double PlistValue::doubleValue() const {
    switch (kind()) {
    case Kind::Boolean:
        return std::get<bool>(value) ? 1.0 : 0.0;
    case Kind::Integer:
        // Whole numbers beyond 2^53 may be rounded to the nearest double.
        return static_cast<double>(std::get<std::int64_t>(value));
    case Kind::Real:
        return std::get<double>(value);
    case Kind::String:
        return parseLeadingReal(std::get<std::string>(value));
    default:
        return 0.0;
    }
}

bool PlistValue::boolValue() const {
    switch (kind()) {
    case Kind::Boolean:
        return std::get<bool>(value);
    case Kind::Integer:
        return std::get<std::int64_t>(value) != 0;
    case Kind::Real:
        return std::get<double>(value) != 0.0;
    case Kind::String:
        return parseBool(std::get<std::string>(value));
    default:
        return false;
    }
}

// Booleans become "1" and "0", which the number and truth conversions read back correctly.
// Containers and the absent value give an empty string; description is the one that spells them
// out.
std::string PlistValue::stringValue() const {
    switch (kind()) {
    case Kind::Boolean:
        return std::get<bool>(value) ? "1" : "0";
    case Kind::Integer:
        return std::to_string(std::get<std::int64_t>(value));
    case Kind::Real:
        return realText(std::get<double>(value));
    case Kind::String:
        return std::get<std::string>(value);
    default:
        return {};
    }
}

const PlistArrayRef& PlistValue::asArray() const {
    // The method returns a reference, so a value of another kind needs a lasting null to refer to.
    // Callers can test the result, as deepCopy does.
    static const PlistArrayRef none;
    const auto* p = std::get_if<PlistArrayRef>(&value);
    return p ? *p : none;
}

const PlistDictionaryRef& PlistValue::asDictionary() const {
    static const PlistDictionaryRef none;
    const auto* p = std::get_if<PlistDictionaryRef>(&value);
    return p ? *p : none;
}

// Builds a new container at each level, so changes to the copy do not reach the original. A
// container that appears in two places of the tree becomes two separate ones in the copy.
PlistValue PlistValue::deepCopy() const {
    if (const auto& array = asArray()) {
        auto copy = std::make_shared<PlistArray>();
        for (const PlistValue& item : *array) {
            copy->append(item.deepCopy());
        }
        return PlistValue(copy);
    }
    if (const auto& dictionary = asDictionary()) {
        auto copy = std::make_shared<PlistDictionary>();
        for (const auto& [key, item] : *dictionary) {
            copy->set(key, item.deepCopy());
        }
        return PlistValue(copy);
    }
    return *this;
}

std::string PlistValue::description() const {
    switch (kind()) {
    case Kind::None:
        return "(null)";
    case Kind::Array: {
        std::string out = "(";
        bool first = true;
        for (const PlistValue& item : *asArray()) {
            out += first ? "" : ", ";
            out += item.description();
            first = false;
        }
        return out + ")";
    }
    case Kind::Dictionary: {
        std::string out = "{";
        for (const auto& [key, item] : *asDictionary()) {
            // The separator follows each entry, the last one too: two entries give "{a = 1; b = 2;
            // }". Strings are not quoted.
            out += key + " = " + item.description() + "; ";
        }
        return out + "}";
    }
    default:
        return stringValue();
    }
}

namespace {
bool deepEqual(const PlistValue& a, const PlistValue& b, int depth) {
    // Kinds must match before contents are compared, so the integer 1 differs from the real 1.0
    // and from true. Trees nested beyond the limit count as different.
    if (a.kind() != b.kind() || depth > kMaxDepth) {
        return false;
    }
    switch (a.kind()) {
    case PlistValue::Kind::None:
        return true;
    case PlistValue::Kind::Boolean:
        return a.boolValue() == b.boolValue();
    case PlistValue::Kind::Integer:
        return a.intValue() == b.intValue();
    case PlistValue::Kind::Real:
        // NaN differs from itself under ==, so without the second test a list holding one would
        // not equal its own copy.
        return a.doubleValue() == b.doubleValue() ||
               (std::isnan(a.doubleValue()) && std::isnan(b.doubleValue()));
    case PlistValue::Kind::String:
        return *a.asString() == *b.asString();
    case PlistValue::Kind::Array: {
        const auto& x = *a.asArray();
        const auto& y = *b.asArray();
        if (x.size() != y.size()) {
            return false;
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!deepEqual(x.at(i), y.at(i), depth + 1)) {
                return false;
            }
        }
        return true;
    }
    case PlistValue::Kind::Dictionary: {
        const auto& x = *a.asDictionary();
        const auto& y = *b.asDictionary();
        if (x.size() != y.size()) {
            return false;
        }
        // Keys are unique and the sizes are equal, so finding each key of x in y is enough. The
        // order of the entries does not matter.
        for (const auto& [key, item] : x) {
            const PlistValue* other = y.find(key);
            if (other == nullptr || !deepEqual(item, *other, depth + 1)) {
                return false;
            }
        }
        return true;
    }
    }
    return false;
}
} // namespace

bool PlistValue::operator==(const PlistValue& other) const {
    return deepEqual(*this, other, 0);
}

// ---- containers ----

const PlistValue& PlistArray::at(std::size_t i) const {
    // A position past the end reads as the absent value, so callers can chain lookups without
    // testing the size.
    return i < items.size() ? items[i] : noneValue();
}

void PlistArray::insert(std::size_t i, PlistValue v) {
    // A position past the end is cut back to the size, which makes the insertion an append.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(i, items.size())), std::move(v));
}

void PlistArray::erase(std::size_t i) {
    if (i < items.size()) {
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Returns a pointer into entries, or null if the key is absent. Adding or removing entries may
// move them, so the pointer must not be kept across such a change.
const PlistValue* PlistDictionary::find(std::string_view key) const {
    auto it = index.find(std::string(key));
    return it == index.end() ? nullptr : &entries[it->second].second;
}

PlistValue* PlistDictionary::find(std::string_view key) {
    auto it = index.find(std::string(key));
    return it == index.end() ? nullptr : &entries[it->second].second;
}

const PlistValue& PlistDictionary::get(std::string_view key) const {
    const PlistValue* v = find(key);
    return v ? *v : noneValue();
}

void PlistDictionary::set(std::string_view key, PlistValue v) {
    // An existing key gets its new value in place, so its position and the index stay as they are.
    if (PlistValue* existing = find(key)) {
        *existing = std::move(v);
        return;
    }
    // The size before the append is the position the new entry will take, so the index must be
    // filled first.
    index.emplace(std::string(key), entries.size());
    entries.emplace_back(std::string(key), std::move(v));
}

void PlistDictionary::remove(std::string_view key) {
    auto it = index.find(std::string(key));
    if (it == index.end()) {
        return;
    }
    // Saved before the erase below, which makes the iterator invalid.
    std::size_t position = it->second;
    index.erase(it);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position));
    // Erasing closes the gap, so later positions move down by one: removing the second of a, b and
    // c takes c from 2 to 1. This visits the whole index, so removal costs time in proportion to
    // the size.
    for (auto& [name, at] : index) {
        if (at > position) {
            --at;
        }
    }
}

void PlistDictionary::clear() {
    entries.clear();
    index.clear();
}

std::vector<std::string> PlistDictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const auto& entry : entries) {
        out.push_back(entry.first);
    }
    return out;
}

// ---- PropertyList ----

std::optional<PlistValue> PropertyList::parse(std::string_view text, std::string_view source) {
    // Owns the parsed nodes and their text. The readers copy what they need into strings, so the
    // result outlives it.
    pugi::xml_document document;
    // Keep whitespace-only text: a string of blanks is a value in its own right.
    unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    // Only malformed XML is logged, and only if the caller named a source. A well-formed text of
    // the wrong structure gives nothing further down, without a log line.
    if (!result) {
        if (!source.empty()) {
            KSLogLine(KSXmlErrorLine(source, text, result.offset, result.description()));
        }
        return std::nullopt;
    }
    pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "plist") {
        return std::nullopt;
    }
    // Stays empty when the root has no element inside, so an empty list is reported as a failure
    // as well.
    std::optional<PlistValue> value;
    for (pugi::xml_node child : root.children()) {
        if (child.type() == pugi::node_pcdata && !isBlank(child.value())) {
            return std::nullopt;
        }
        if (!isElement(child)) {
            continue;
        }
        if (value) {
            return std::nullopt; // more than one root value
        }
        value = readValue(child, 0);
        if (!value) {
            return std::nullopt;
        }
    }
    return value;
}

std::optional<PlistValue> PropertyList::readFile(const std::string& path) {
    auto bytes = KSReadFile(path);
    if (!bytes) {
        return std::nullopt;
    }
    // The path serves as the source name, so syntax errors in files are logged with it.
    return parse(*bytes, path);
}

PlistDictionaryRef PropertyList::readDictionary(const std::string& path) {
    auto value = readFile(path);
    // A root of another kind gives null just like a failed read. The returned reference shares
    // ownership, so the dictionary outlives the local value.
    return value ? value->asDictionary() : nullptr;
}

PlistArrayRef PropertyList::readArray(const std::string& path) {
    auto value = readFile(path);
    return value ? value->asArray() : nullptr;
}

std::optional<std::string> PropertyList::serialize(const PlistValue& root, std::string* error) {
    std::string ignored;
    // The caller may pass no error string, but writeValue needs one, so a local stands in.
    // Clearing it first keeps text from an earlier call from passing for a new error.
    std::string& message = error ? *error : ignored;
    message.clear();
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    std::size_t left_out = 0;
    if (!writeValue(out, root, 0, &message, left_out)) {
        return std::nullopt;
    }
    // Characters left out do not count as a failure: the text is still returned, and one log line
    // gives their number for the whole tree.
    if (left_out > 0) {
        KSLog("property list: %u control characters that XML cannot carry were left out", left_out);
    }
    out += "</plist>\n";
    return out;
}

std::string PropertyList::writeFile(const PlistValue& root, const std::string& path) {
    std::string error;
    auto text = serialize(root, &error);
    // The file is touched only after the whole tree has been turned into text, so a value that
    // cannot be written leaves the old file as it was.
    if (!text) {
        return error;
    }
    return KSWriteFileAtomically(path, *text);
}
