#pragma once
// JSON text for the tools' line-oriented output.

#include <string>
#include <string_view>

#include "core/KSGeometry.h"

class PlistValue;

// A JSON string literal (quotes and escapes included).
std::string KSJsonString(std::string_view text);
// A property-list value as JSON (dictionaries keep their key order; none is null).
std::string KSJson(const PlistValue& value);
// A number as JSON (integral values without a fraction).
std::string KSJsonNumber(double value);
std::string KSJson(const KSRect& rect);
std::string KSJson(KSPoint point);
