/*
 * Turns the text of the program-id table into a map from id to what runs for it: a program with
 * arguments, or a keyword with free text. LoadIdTable resolves the DOS path, reads the whole file
 * and hands its text to ParseIdTable, which goes line by line and stops at the first bad one. On
 * any failure the result is -1 with a message, and the caller's table keeps its contents.
 */
#include "tools/flowdriver/idtable.h"

#include <fstream>
#include <sstream>

#include "lib/system/text.h"
#include "platform/dos/path.h"

namespace flow {
namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The text after the first n words of line, blanks around it removed.
std::string RestAfter(const std::string& line, int n) {
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    pos = line.find_first_of(" \t", pos);
    // The line ends with the n-th word, as in "85 *noop", so there is no text.
    if (pos == std::string::npos) return "";
  }
  size_t b = line.find_first_not_of(" \t", pos);
  if (b == std::string::npos) return "";
  size_t e = line.find_last_not_of(" \t");
  return line.substr(b, e - b + 1);
}

bool ParseId(const std::string& word, int& id) {
  // At most four digits keeps the id within 9999 and std::stoi within range; leading zeros pass,
  // so 075 is 75.
  if (word.empty() || word.size() > 4) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  id = std::stoi(word);
  return id >= 1;
}

}  // namespace

int ParseIdTable(const std::string& text, IdTable& table, std::string& message) {
  IdTable parsed;
  std::istringstream in(text);
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    // The file is read in binary, so a CR is still there; RestAfter trims only blanks and tabs and
    // would leave it at the end of the text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words = Words(line);
    // A comment mark counts only at the start of the first word; further along the line it is part
    // of the arguments or text.
    if (words.empty() || words[0][0] == ';' || words[0][0] == '#') continue;
    const std::string where = "line " + std::to_string(lineNo) + " of the program-id table";
    int id = 0;
    if (!ParseId(words[0], id)) {
      message = where + ": \"" + words[0] + "\" is not a program id (1 to 9999)";
      return -1;
    }
    if (words.size() < 2) {
      message = where + ": id " + words[0] + " names no program";
      return -1;
    }
    if (parsed.count(id)) {
      message = where + ": id " + std::to_string(id) + " is given twice";
      return -1;
    }
    IdEntry e;
    const std::string& what = words[1];
    if (what[0] == '*') {
      const std::string kw = UpperAscii(what);
      if (kw == "*NOOP") e.kind = IdEntry::Kind::NoOp;
      else if (kw == "*LAUNCHER") e.kind = IdEntry::Kind::Launcher;
      else {
        message = where + ": unknown keyword " + what + " (*NOOP or *LAUNCHER)";
        return -1;
      }
      e.text = RestAfter(line, 2);
    } else {
      e.program = what;
      // Words are split at blanks with no quoting, so neither the program path nor an argument can
      // contain one.
      e.args.assign(words.begin() + 2, words.end());
    }
    parsed[id] = std::move(e);
  }
  table = std::move(parsed);
  return 0;
}

int LoadIdTable(const std::string& dosPath, IdTable& table, std::string& message) {
  std::string host;
  if (dos::Resolve(dosPath, host) != 0) {
    message = "cannot find the program-id table " + dosPath;
    return -1;
  }
  std::ifstream in(host, std::ios::binary);
  if (!in) {
    message = "cannot read the program-id table " + dosPath;
    return -1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (ParseIdTable(text.str(), table, message)) {
    message = dosPath + ": " + message;
    return -1;
  }
  return 0;
}

}  // namespace flow
