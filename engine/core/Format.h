#pragma once
#include <string>
#include <string_view>

// A float as text: general format, up to 7 significant digits, '.' as separator, no point for
// whole numbers.
std::string FormatNumber(double v);
inline std::string FormatNumber(int v) { return std::to_string(v); }

// Replaces "{0}" in a pattern with the given text.
std::string FormatPattern(std::string_view pattern, std::string_view arg0);

// The text with control bytes written out ("\n", "\t", "\x1b"), for names from files that are
// printed: a name must not clear the terminal or forge a line of its own.
std::string EscapeText(std::string_view text);
