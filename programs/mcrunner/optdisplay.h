// The runner's reading of a request's options: the option blocks shown on its screen while it
// takes the request, the two-line summary written to the audit trail, and the progress box of
// requests completed and remaining.
#pragma once
#include <string>
#include <vector>

inline constexpr char kOptDisplayModuleName[] = "MCRUNNER";

// One text of a block, shown one per row from the block's title row on.
struct OptionText {
  int col = 0;
  int width = 0;
  std::string text;
};

struct OptionBlock {
  std::string title;
  std::vector<OptionText> texts;
  bool blankAfter = true;  // a row of blanks closes every block but the active printer's
};

struct OptionSummary {
  std::vector<OptionBlock> blocks;
  std::string audit1;  // the calculation line of the audit trail
  std::string audit2;  // the report line
};

// The blocks and audit lines of an options string (missing positions read as blanks);
// printerLine is the active printer's line of the printer list.
OptionSummary DescribeOptions(const std::string& options, const std::string& printerLine);

// Shows the options on rows 3-18 and the group on row 22, and writes the two audit lines to
// file fileNo. entity and state are not read. 0, or the run-time error of an audit write after
// the exception screen told of it.
int DisplayOptions(const std::string& entity, const std::string& state,
                   const std::string& options, int fileNo, const std::string& code,
                   const std::string& description);

// The progress box: taken requests completed, total - taken remaining. Always 0 here (the box
// writes no file).
int DisplayStatus(int taken, int total);
