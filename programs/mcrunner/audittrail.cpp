/*
 * Builds the fixed-width text of the multi-calc audit trail and writes its page headers. The text
 * functions return strings and touch no file, so the caller prints the request, outcome, rule and
 * closing lines itself. AuditTrailHeader is the one that writes: it takes its lines from
 * AuditHeaderLines, stamps them with the current clock and tells the user of a failed write.
 * Group, station, manager code and WSID are read from system fields and the environment at each
 * call, not passed in.
 */
#include "programs/mcrunner/audittrail.h"

#include <ctime>

#include "lib/entitydb/records.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/exception.h"
#include "platform/dos/basicfile.h"

namespace {

std::string First(const std::string& s, size_t n) { return s.substr(0, std::min(n, s.size())); }

std::string Clock(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // Sixteen bytes hold the longer of the two formats in use, a ten-character date, with its
  // closing null.
  char buf[16];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

}  // namespace

std::string AuditTrailFileName(const std::string& code) {
  return EnvText("GID") + code + First(SysCtlFld(kFldManagerCode), 2) + "AT" + "_.QVP";
}

std::string RequestStatusText(char letter, const std::string& missingLogic) {
  switch (letter) {
    case 'Y': return "  * CALCULATED";
    case 'N': return "  * PREVIOUSLY CALCULATED";
    case 'L': return "  * NOT CALCULATED - NO SPECIFIC LOGIC FILES " + missingLogic;
    case 'D': return "  * NOT CALCULATED - NO DATA FOUND";
    case 'S': return "  * NOT CALCULATED - NO CONSOLIDATION STRUCTURE";
    case 'M': return "  * NOT CALCULATED - NO DIVISIONS";
    case 'E': return "  * ERROR DURING CALCULATION - MULTIPLE CALC/PRINT TERMINATED";
    case 'X': return "  * EXTENSION NOT SUPPORTED FOR THIS STATE";
    case 'V': return "  * ES VOUCHERS NOT SUPPORTED FOR THIS STATE";
    default: return "";
  }
}

std::vector<std::string> AuditHeaderLines(const std::string& code, const std::string& description,
                                          int page, const std::string& date,
                                          const std::string& time) {
  // The spacing fills 80 columns, the width of the rule: the DATE line is 6 + 10 + 8 + 33 + 13 + 7
  // + 3 with a three-character group.
  return {
      "\f",
      "DATE: " + date + std::string(8, ' ') + "MULTIPLE CALCULATION AUDIT REPORT" +
          std::string(13, ' ') + "GROUP: " + First(SysCtlFld(kFldCurrentGroup), 3),
      "TIME: " + time + std::string(54, ' ') + "WSID: " + EnvText("WSID") + "/" +
          First(SysCtlFld(kFldStationId), 3),
      std::string(71, ' ') + "PAGE " + std::to_string(page),
      "Multi-Calc Code/Name: " + code + "/" + description,
      AuditRule(),
  };
}

std::string AuditRequestLine(const std::string& state, const std::string& entity,
                             const std::string& entityRec, const std::string& time) {
  // Padding to ten characters keeps fed.size() - 7 from wrapping below zero when the id is short
  // or blank. The third character is replaced by a dash, so "12 3456789" gives "12-3456789".
  std::string fed = Field(entityRec, kEntFedId);
  fed.resize(10, ' ');
  std::string status = Field(entityRec, kEntStatusText);
  status.resize(13, ' ');
  return "Calculation Options for: ** " + state + " **  " + entity + "." +
         First(SysCtlFld(kFldCurrentGroup), 3) + "  " + fed.substr(0, 2) + "-" +
         fed.substr(fed.size() - 7) + "  " + status + "   " + time;
}

std::string AuditClosingLine(const std::string& date, const std::string& time) {
  return "DATE: " + date + std::string(9, ' ') + "MULTI-CALC PROCESSING COMPLETE" +
         std::string(11, ' ') + "TIME: " + time;
}

std::string AuditRule() { return std::string(80, '-'); }

std::string TodayText() { return Clock("%m-%d-%Y"); }
std::string NowText() { return Clock("%H:%M:%S"); }

int AuditTrailHeader(const std::string& code, const std::string& description, int& page,
                     int fileNo, const std::string& fileName) {
  int err = 0;
  for (const std::string& line : AuditHeaderLines(code, description, page, TodayText(), NowText())) {
    err = basic::PrintLine(fileNo, line);
    if (err != 0) break;
  }
  // The number moves on even after a failed line, so a page number is not used twice.
  ++page;
  if (err != 0) {
    TrapModuleError("MCRUNNER", err, 0);
    ProgramException("Error Writing to Multi-Calc Audit Trail:" + fileName, err,
                     "AuditTrailHeader");
  }
  return err;
}
