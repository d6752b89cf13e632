#pragma once
#include <string>
#include <vector>

// " (did you mean "X"?)" for the candidate nearest to a misspelt word (by EditDistance), when
// one is close enough to be a likely slip; "" otherwise.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates);
