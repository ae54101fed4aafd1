/*
 * Splits a command line by taking tokens off the front of the caller's text until nothing is left,
 * so the text is used up.
 */
#include "programs/setupmod/tokenize.h"

std::string NextToken(std::string& text, const std::string& delimiters) {
  size_t i = 0;
  std::string token;
  bool found = false;
  while (i < text.size()) {
    const bool delimiter = delimiters.find(text[i]) != std::string::npos;
    if (delimiter && i == 0) {
      text.erase(0, 1);
      continue;
    }
    if (delimiter && !found) {
      token = text.substr(0, i);
      found = true;
    } else if (!delimiter && found) {
      // First character after the delimiter run: with "a, b" and delimiters ", " i is 3 here, so
      // "a, " is erased and "b" stays.
      break;
    }
    ++i;
  }
  if (found) {
    text.erase(0, i);
  } else {
    token = text;
    text.clear();
  }
  return token;
}

bool Tokenize(std::string& text, const std::string& delimiters, std::vector<std::string>& items) {
  items.clear();
  std::string last;
  bool fits = true;
  while (!text.empty()) {
    last = NextToken(text, delimiters);
    if (items.size() == kMaxArguments) {
      if (!last.empty()) fits = false;
      continue;
    }
    items.push_back(last);
  }
  // Only delimiters: the one token taken is empty.
  if (items.size() == 1 && items[0].empty()) items.clear();
  return fits;
}
