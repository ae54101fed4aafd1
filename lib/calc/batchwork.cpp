/*
 * Turns stored batch requests into the request lines of a work file. LoadBatchLists reads the
 * entity and state lists from the open database, ExpandBatchRequest multiplies a request over
 * them, and WriteBatchWorkFile prints the header and the lines. DivisionalWorkLines builds the two
 * lines of a divisional run without any list. Option positions count from 1 within the option
 * string, which begins at column 6 of a line.
 */
#include "lib/calc/batchwork.h"

#include <cctype>
#include <cstdlib>

#include "lib/calc/mcoptions.h"
#include "lib/entitydb/entities.h"
#include "lib/entitydb/records.h"
#include "lib/entitydb/states.h"
#include "lib/system/btrieve.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr size_t kFixedOptions = 15;  // one character per option; report codes follow

void SetState(std::string& s, const std::string& state) {
  SetOptionAt(s, 6, state.size() > 0 ? state[0] : ' ');
  SetOptionAt(s, 7, state.size() > 1 ? state[1] : ' ');
}

// The fixed options cut to 15 characters and followed by "11"; padded first, so "11" lands in
// positions 16-17 whatever the stored length.
std::string WithReportCodes(std::string s) {
  s.resize(kFixedOptions, ' ');
  return s + "11";
}

bool Selected(const std::string& selector, const BatchEntity& e) {
  // A blank type marks a company, so "*  " leaves out divisions and eliminations, while "** "
  // drops only eliminations.
  if (selector == "*  ") return e.type == ' ';
  if (selector == "** ") return e.type != 'E';
  return true;  // "***"
}

}  // namespace

std::string BatchWorkFileName() {
  return WorkDir() + "wkbtch" + EnvText("WSID") + ".tmp";
}

std::string BatchWorkHeader(const std::string& code, const std::string& description) {
  std::string c = code.substr(0, 3);
  c.resize(3, ' ');
  return c + "  " + description;
}

std::string DivisionalWorkHeader() { return "FDC   Federal Divisional MECFR"; }

std::string BatchEntityCode(const std::string& code) {
  std::string c = code.substr(0, 3);
  // Only the length counts: "7" becomes "__7", but a code already three characters long, blanks
  // included, passes unchanged.
  if (c.size() < 3) c.insert(0, 3 - c.size(), '_');
  return c;
}

std::vector<std::string> ExpandBatchRequest(const BatchRequest& request,
                                            const std::vector<BatchEntity>& entities,
                                            const std::vector<std::string>& states) {
  std::string options = RTrimBlanks(request.options);
  std::string selector = request.entity.substr(0, 3);
  selector.resize(3, ' ');
  std::string state = request.state.substr(0, 2);
  state.resize(2, ' ');

  std::vector<std::string> codes;
  if (selector == "*  " || selector == "** " || selector == "***") {
    for (const BatchEntity& e : entities) {
      if (Selected(selector, e)) codes.push_back(BatchEntityCode(e.code));
    }
  } else {
    // A code other than the three wildcards is taken as it is, without a look in the entity list.
    codes.push_back(BatchEntityCode(selector));
  }

  std::vector<std::string> lines;
  for (const std::string& ent : codes) {
    // With "**" each listed state gives a line per entity, so 3 entities and 4 states make 12
    // lines; the state goes into columns 4-5 and into option positions 6-7.
    if (state == "**") {
      for (const std::string& s : states) {
        std::string o = options;
        SetState(o, s);
        lines.push_back(ent + s + o);
      }
    } else if (state == "FD") {
      if (IsDivisionalRequest(options)) {
        // A divisional request becomes two lines: the first has option 4 off and carries the
        // report codes, the second has option 4 on and options 3, 8 and 15 off.
        std::string first = options;
        SetOptionAt(first, 4, 'N');
        lines.push_back(ent + "FD" + WithReportCodes(first));
        std::string second = options;
        SetOptionAt(second, 3, 'N');
        SetOptionAt(second, 8, 'N');
        SetOptionAt(second, 15, 'N');
        SetOptionAt(second, 4, 'Y');
        lines.push_back(ent + "FD" + second);
      } else if (OptionAt(options, 6) == '*' && OptionAt(options, 7) == '*') {
        // Here columns 4-5 stay "FD" and only option positions 6-7 change from state to state.
        for (const std::string& s : states) {
          std::string o = options;
          SetState(o, s);
          lines.push_back(ent + "FD" + o);
        }
      } else {
        lines.push_back(ent + "FD" + options);
      }
    } else {
      std::string o = options;
      SetState(o, state);
      lines.push_back(ent + state + o);
    }
  }
  return lines;
}

std::vector<std::string> DivisionalWorkLines(const std::string& entity,
                                             const std::string& options) {
  std::string ent = BatchEntityCode(entity);
  std::string first = options;
  SetOptionAt(first, 4, 'N');
  std::string second = options;
  for (int p : {3, 8, 13, 14, 15}) SetOptionAt(second, p, 'N');
  SetOptionAt(second, 4, 'Y');
  SetState(second, "FD");
  // The cast is needed because tolower is defined only for unsigned char values and EOF.
  SetOptionAt(second, 11,
              static_cast<char>(std::tolower(static_cast<unsigned char>(OptionAt(second, 11)))));
  return {ent + "FD" + WithReportCodes(first), ent + "FD" + second};
}

int LoadBatchLists(std::vector<BatchEntity>& entities, std::vector<std::string>& states) {
  entities.clear();
  states.clear();
  std::string ent(kEntityRecLen, ' ');
  int st = GetFirstEntity(ent);
  for (; st == 0; st = GetNextEntity(ent)) entities.push_back({ent.substr(0, 3), ent[3]});
  // Both statuses mean the list is finished or was empty; any other one stops the load with the
  // lists as far as they were read.
  if (st != kBtvEndOfFile && st != kBtvKeyNotFound) return st;
  std::string rec(kStateRecLen, ' ');
  st = GetFirstState(rec, kSlotState);
  for (; st == 0; st = GetNextState(rec, kSlotState)) {
    std::string code = rec.substr(0, 2);
    if (code != "FD" && code != "SE") states.push_back(code);
  }
  return st == kBtvEndOfFile || st == kBtvKeyNotFound ? 0 : st;
}

int WriteBatchWorkFile(const std::string& header, const std::vector<std::string>& lines) {
  int fileNo = basic::FreeFile();
  if (fileNo == 0) return basic::kErrTooManyFiles;
  int err = basic::Open(BatchWorkFileName(), fileNo, basic::Mode::Output);
  if (err != 0) return err;
  err = basic::PrintLine(fileNo, header);
  // Printing stops at the first error, but the file is closed in either case, and the print error
  // takes precedence over the close status.
  for (size_t i = 0; err == 0 && i < lines.size(); ++i) err = basic::PrintLine(fileNo, lines[i]);
  int closed = basic::Close(fileNo);
  return err != 0 ? err : closed;
}
