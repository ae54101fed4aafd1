// The install tool's argument list: the command line split on its delimiters, a run of them
// counting as one (so no item is ever empty).
#pragma once
#include <string>
#include <vector>

constexpr size_t kMaxArguments = 10;

// Removes and returns the next token of text (leading delimiters are skipped, the run after
// the token is dropped).
std::string NextToken(std::string& text, const std::string& delimiters);

// items := the tokens of text (consumed); no token at all leaves items empty. A text of more
// than kMaxArguments tokens is refused: false, items then holds the first kMaxArguments.
bool Tokenize(std::string& text, const std::string& delimiters, std::vector<std::string>& items);
