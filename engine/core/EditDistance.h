#pragma once
#include <cstddef>
#include <string_view>

// How many single-letter edits turn `a` into `b`: insert, delete, replace, or swap two
// neighbours ("heatlh" -> "health" is one). Letters compare without regard to case. Used to
// suggest the name a misspelt word most likely meant.
size_t EditDistance(std::string_view a, std::string_view b);
