/*
 * Turns property-list values, rectangles and points into JSON text without line breaks. KSJson
 * walks a PlistValue by its kind and calls itself for the items of arrays and dictionaries, while
 * strings and reals go through KSJsonString and KSJsonNumber, which settle escaping and number
 * format. No state is kept between calls.
 */
#include "core/KSJson.h"

#include <cmath>
#include <cstdio>

#include "core/PropertyList.h"

std::string KSJsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string KSJsonNumber(double value) {
    // JSON has no spelling for infinity or NaN.
    if (!std::isfinite(value)) {
        return "null";
    }
    char text[64];
    // Whole doubles below 1e15 are exact, so all their digits are printed: 1234567890 stays as it
    // is, where "%.9g" would give 1.23456789e+09.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        // Nine significant digits are enough to tell any two floats apart; a double may lose its
        // last digits.
        std::snprintf(text, sizeof text, "%.9g", value);
    }
    return text;
}

std::string KSJson(const PlistValue& value) {
    switch (value.kind()) {
    case PlistValue::Kind::None:
        return "null";
    case PlistValue::Kind::Boolean:
        return value.boolValue() ? "true" : "false";
    case PlistValue::Kind::Integer:
        return std::to_string(value.intValue());
    case PlistValue::Kind::Real:
        return KSJsonNumber(value.doubleValue());
    case PlistValue::Kind::String:
        return KSJsonString(*value.asString());
    case PlistValue::Kind::Array: {
        std::string out = "[";
        bool first = true;
        for (const PlistValue& item : *value.asArray()) {
            out += first ? "" : ", ";
            out += KSJson(item);
            first = false;
        }
        return out + "]";
    }
    case PlistValue::Kind::Dictionary: {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, item] : *value.asDictionary()) {
            out += first ? "" : ", ";
            out += KSJsonString(key) + ": " + KSJson(item);
            first = false;
        }
        return out + "}";
    }
    }
    return "null";
}

std::string KSJson(const KSRect& r) {
    return "[" + KSJsonNumber(r.origin.x) + ", " + KSJsonNumber(r.origin.y) + ", " +
           KSJsonNumber(r.size.width) + ", " + KSJsonNumber(r.size.height) + "]";
}

std::string KSJson(KSPoint p) {
    return "[" + KSJsonNumber(p.x) + ", " + KSJsonNumber(p.y) + "]";
}
