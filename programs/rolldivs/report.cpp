// The rollup audit report: 132-column pages, one group of four columns at a time, one line per
// QVC number and state with the amounts of the group's columns.
#include <map>

#include "lib/system/strnum.h"
#include "programs/rolldivs/rollup.h"

namespace {

constexpr int kBodyLinesPerPage = 50;
// Columns count from 1 and stand 15 apart; with 13 characters each, two blanks separate the
// amounts.
constexpr int kAmountColumns[4] = {55, 70, 85, 100};
constexpr int kAmountWidth = 13;

// text placed from column col (1-based) of line, the line padded up to it.
void At(std::string& line, int col, const std::string& text) {
  const size_t from = static_cast<size_t>(col - 1);
  if (line.size() < from) line.resize(from, ' ');
  // Overwrites what is there and lets the line grow: five characters at column 9 of a 10-character
  // line replace two and leave it 13 long.
  line.replace(from, std::min(text.size(), line.size() - from), text);
}

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Right-aligns the trimmed text, so "12.50" in 13 gets eight blanks in front. Longer text keeps
// its first width characters.
std::string RightIn(const std::string& s, size_t width) {
  const std::string t = QPLTrim(QPRTrim(s));
  return t.size() < width ? std::string(width - t.size(), ' ') + t : t.substr(0, width);
}

}  // namespace

// Makes one pass over byKey1, so records of the same group and line must stand next to each other.
// Without records the report is empty, with no heading either.
std::vector<std::string> AuditReportLines(
    const ReportContext& ctx, const std::vector<RollupRecord>& byKey1,
    const std::vector<std::pair<std::string, std::string>>& qvcList) {
  std::map<std::string, std::string> descriptions;
  // emplace keeps the first description when a number occurs twice.
  for (const auto& [qvc, text] : qvcList) descriptions.emplace(qvc, text);
  const int n = static_cast<int>(ctx.divisions.size());
  const std::string firstText = ctx.divisions.empty() ? std::string(13, ' ') : ctx.divisions[0].text;
  std::vector<std::string> out;
  int page = 0, bodyLines = 0;
  auto header = [&](int group) {
    ++page;
    bodyLines = 0;
    out.push_back("\f");
    std::string l = "Date: " + ctx.date;
    At(l, 39, "Corvane Divisional Rollup Audit Report");
    At(l, 104, "ENT: " + ctx.entity);
    out.push_back(l);
    l = "Time: " + ctx.time;
    At(l, 45, "STATE: " + ctx.state + "  " + firstText);
    At(l, 104, "GRP: " + ctx.group);
    out.push_back(l);
    l = "WSID: " + ctx.wsid;
    At(l, 104, "Page: " + std::to_string(page));
    out.push_back(l);
    out.push_back("");
    l = "     QVC#      Description";
    for (int p = 1; p <= 4; ++p) {
      // With five divisions, group 2 shows column 5, the last division, then column 6 as Entity
      // Total, and leaves two titles blank.
      const int column = (group - 1) * 4 + p;
      std::string title;
      if (column <= n) title = ctx.divisions[static_cast<size_t>(column - 1)].text;
      else if (column == n + 1) title = "Entity Total";
      At(l, kAmountColumns[p - 1], (title + std::string(kAmountWidth, ' ')).substr(0, kAmountWidth));
    }
    out.push_back(RTrim(l));
  };
  int group = 0;
  size_t i = 0;
  while (i < byKey1.size()) {
    const RollupRecord& first = byKey1[i];
    // Starts a page for a new group or when 50 body lines are full.
    if (first.group != group || bodyLines >= kBodyLinesPerPage) {
      group = first.group;
      header(group);
    }
    std::string l;
    At(l, 6, first.qvc);
    auto d = descriptions.find(first.qvc);
    At(l, 16, d == descriptions.end() ? std::string() : d->second);
    // Takes at least the record first refers to, so the outer loop always advances; a position
    // outside 1 to 4 is passed over without printing.
    for (; i < byKey1.size() && byKey1[i].group == first.group && byKey1[i].line == first.line; ++i) {
      const RollupRecord& r = byKey1[i];
      if (r.position >= 1 && r.position <= 4)
        At(l, kAmountColumns[r.position - 1], RightIn(r.amount, kAmountWidth));
    }
    out.push_back(RTrim(l));
    ++bodyLines;
  }
  return out;
}
