/*
 * Imports an ASCII file into the screen records of one entity. RunImport reads a record, finds its
 * format, builds a key from it and looks up the target screen field of each data field in a
 * transform file; the values collect in an output array that WriteOutputArray posts when it runs
 * out of room and once more at the end. The state in Run() lets the fatal endings close the
 * transform file and write the history list from wherever the run stops. Field 106 carries the
 * outcome: "1" after certain warnings, "2" after a failure.
 */
#include "programs/impascii/import.h"

#include <algorithm>
#include <cstdlib>

#include "lib/system/btrieve.h"
#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/taxdata/aptables.h"
#include "lib/taxdata/fields.h"
#include "lib/taxdata/guidefile.h"
#include "lib/taxdata/guidekey.h"
#include "lib/taxdata/screens.h"
#include "lib/transfer/asciirec.h"
#include "lib/transfer/exclog.h"
#include "lib/transfer/transform.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"

const char kImportTraceName[] = "IMPASCII";

namespace {

// What the run holds open, for the fatal ending.
struct ImportRun {
  // Decides which transform file CloseTransformFile closes, so it must be set before
  // transformOpen.
  std::string source;
  // True only between a successful open and the close; a fatal ending before the open then closes
  // nothing.
  bool transformOpen = false;
  std::vector<std::string> history;
};

// One instance for the whole process, so that the fatal endings reach it without a parameter;
// RunImport resets it at its start.
ImportRun& Run() {
  static ImportRun r;
  return r;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Upper(std::string s) {
  // The cast to unsigned char matters: toupper is undefined for a negative char, which a character
  // above 127 can be.
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// Pads but does not cut: "7" at width 3 becomes two blanks and the 7, while "1234" stays as it is.
std::string RightAligned(const std::string& s, size_t width) {
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

std::string RTrimBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Logs and returns; the caller still has to stop the work. FatalEnd is the variant that ends the
// program.
void Fatal(const std::string& message, int code, const std::string& record) {
  TransformErrorLog(kLogEntry, kLogFatal, code, message, record);
}

void Warning(const std::string& message, int code, const std::string& record) {
  TransformErrorLog(kLogEntry, kLogWarning, code, message, record);
}

// May be called more than once: the flag is cleared after the close, so a second call does
// nothing.
void CloseTransformFile() {
  if (!Run().transformOpen) return;
  if (Run().source == "2") CloseQtdFmvFile();
  else CloseImpExpFile();
  Run().transformOpen = false;
}

// The end after a posting that failed: its entries are in the log already.
[[noreturn]] void EndAfterFailedPosting() {
  // The history list is written on this path too, because states may have been posted before the
  // failure.
  TransformErrorLog(kLogSummary, 0, 0, "", "");
  CloseTransformFile();
  SetSysCtlFld(106, "2", "W");
  WriteHistoryList(Run().history);
  EndTransfer();
}

// The fatal ending: the entry, the summary, the transform file closed, field 106 "2".
[[noreturn]] void FatalEnd(const std::string& message, int code, const std::string& record) {
  Fatal(message, code, record);
  EndAfterFailedPosting();
}

bool Listed(const std::vector<std::string>& states, const std::string& state) {
  return std::find(states.begin(), states.end(), state) != states.end();
}

// A tax-data code the transform keys can hold: at most three digits before and one after the
// point, at least one digit.
bool GoodCode(const std::string& code) {
  // "12.5" passes with two digits and one; "1234" is refused for its four digits before the point.
  const std::string t = QPLTrim(QPRTrim(code));
  int intDigits = 0, decDigits = 0, negative = 0;
  if (t.empty() || CheckNumStr(t, intDigits, decDigits, negative) != 0) return false;
  return intDigits <= 3 && decDigits <= 1 && intDigits + decDigits >= 1;
}

std::string FileNameParam() {
  SysCtlFld(163);  // loads the record
  // Fields sit in slots of ten bytes, so field 163 starts at 162 * 10 = 1620 and 50 bytes span
  // fields 163 to 167. Cutting them as one piece keeps blanks inside the name; only the end is
  // trimmed.
  return QPRTrim(SysCtl().record.substr(162 * 10, 50));
}

// The screen occurrence being posted.
struct Occurrence {
  // Set once the guide has been read or built blank. WriteOutputArray writes a guide only for an
  // open occurrence.
  bool open = false;
  // The target of the entry that started the occurrence. Later entries share the guide but have
  // their own field numbers.
  TransformTarget target;
  // Receives the posted values through PutFld; WriteGuide carries them over into the guide before
  // it is stored.
  ScreenHeader header;
  BEGuide guide;
};

std::string WhereText(const TransformTarget& t) {
  return " State code = " + t.state + " Screen number = " + std::to_string(t.screen);
}

// Completes the guide of an occurrence from its values and writes it.
int WriteGuide(BEFileCtl& be, const TransferContext& ctx, Occurrence& o) {
  std::string entity = ctx.entityFedId, state = o.target.state;
  int status = UpdateKeyFields(o.guide, entity, o.target.screen, state, o.header, FieldDefs());
  if (status == 0) status = PutBEGuide(be, o.guide, o.guide.kind);
  return status;
}

// Reads (or starts) the guide of a new occurrence. Fatal entries are written here.
int BeginOccurrence(BEFileCtl& be, int sdSlot, const TransferContext& ctx, Occurrence& o,
                    std::vector<std::string>& history) {
  // The caller sets o.target and leaves o.open false. It turns true on the last step alone, so a
  // failed start cannot be taken for a guide worth writing.
  const TransformTarget& t = o.target;
  const std::string where = WhereText(t);
  // The state is listed before its screen is read, so it stays in the history even if a later step
  // here fails.
  int status = AddHistoryState(history, t.state);
  if (status != 0) {
    Fatal("Error adding state to tax history list", status, where);
    return status;
  }
  // A fresh header keeps values of the previous occurrence from being carried into this one.
  o.header = ScreenHeader();
  o.header.state = Fit(t.state, 2);
  o.header.screenNo = t.screen;
  int kind = 2;
  status = LoadScreenFields(o.header, sdSlot, 0, kind);
  int apIndex = 0, apValue = 0;
  // A screen without a parameter entry has no guide key to post under: refused like a screen
  // without a definition.
  if (status == 0) status = FindAPScreen(t.state, apIndex, t.screen, " ", apValue);
  if (status != 0) {
    Fatal("Error getting a format for data record ",
          status, " State code = " + t.state + " Screen = " + std::to_string(t.screen));
    return status;
  }
  o.guide = BEGuide();
  std::string entity = ctx.entityFedId, state = t.state;
  status = SetBEKeyParts(entity, state, apIndex, "0", t.screen, " ", std::to_string(t.sequence),
                         o.guide);
  if (status == 0) {
    status = GetBEGuide(be, o.guide, "=", 2, "A");
    // A lock is not an error yet: the operator is told, and the read is repeated with a different
    // mode, whose status then decides.
    if (status == kBtvRecordLocked || status == kBtvFileLocked) {
      StatusMessage("Waiting - Locked Record" + NumText(t.screen) +
                    (t.sequence != 0 ? " Seq" + NumText(t.sequence) : std::string()) +
                    " in State " + t.state);
      status = GetBEGuide(be, o.guide, "=", 1, "A");
    }
    // A guide that does not exist is the normal case for new data, so the occurrence starts from a
    // blank record.
    if (status == kBtvKeyNotFound || status == kBtvEndOfFile) {
      status = BuildBlankDataRecord(o.guide, o.header, FieldDefs());
      if (status != 0) {
        Fatal("Error building blank data record ", status,
              t.state + " " + std::to_string(t.screen));
        return status;
      }
    }
  }
  if (status != 0) {
    Fatal("Error getting data record", status, where);
    return status;
  }
  o.open = true;
  return 0;
}

// Sorts the results of PutFld: one with a text here is a warning and posting goes on, while
// nullptr makes the caller treat it as fatal. Adding a case therefore turns a stop into a warning.
const char* PutFldWarning(int result) {
  switch (result) {
    case kFldTruncated: return "Field truncated while importing.";
    case kFldNotANumber: return "Field not imported, expecting numeric.";
    case kFldTooLarge: return "Field not imported, too large.";
    case kFldNoSuchField: return "Field not imported, out of range.";
    case kFldRounded: return "Field rounded while importing.";
    default: return nullptr;
  }
}

}  // namespace

TransferContext LoadTransferContext() {
  TransferContext c;
  c.homeDir = Fit(HomeDir(), 17);
  c.dataDir = Fit(DataDir(), 17);
  c.managerCode = SysCtlFld(18);
  c.installQualifier = SysCtlFld(11);
  c.entity = SysCtlFld(8);
  c.group = SysCtlFld(4);
  c.entityFedId = SysCtlFld(3);
  return c;
}

int AddHistoryState(std::vector<std::string>& history, const std::string& state) {
  // Tested before the limit, so a state already listed succeeds even when the list is full.
  if (Listed(history, state)) return 0;
  if (history.size() >= static_cast<size_t>(kMaxHistoryStates)) return -60;
  history.push_back(state);
  return 0;
}

// The name is particular to manager and workstation: with field 18 "JR" and WSID "007" it is
// JRHSTLST.007 in the work directory.
std::string HistoryListName() { return WorkDir() + SysCtlFld(18) + "HSTLST." + Env("WSID"); }

int WriteHistoryList(const std::vector<std::string>& history) {
  // With no states, a list file from before is left as it is.
  if (history.empty()) return 0;
  const int no = basic::FreeFile();
  if (no == 0) return basic::kErrTooManyFiles;
  int status = basic::Open(HistoryListName(), no, basic::Mode::Output);
  if (status != 0) return status;
  for (const std::string& s : history) {
    status = basic::PrintLine(no, s);
    if (status != 0) break;
  }
  // The file is closed even after a failed write, and the write error is the one returned.
  const int closed = basic::Close(no);
  return status != 0 ? status : closed;
}

// Follows the linked entries from head until index 0. Neighbours that agree in the first six key
// bytes form one occurrence: its guide is loaded once, takes their values and is written when the
// key changes or the list ends. This relies on the list keeping such entries together. Both files
// are opened and closed within each call that has something to post.
int WriteOutputArray(const TransferContext& ctx, const OutputArray& array,
                     std::vector<std::string>& history) {
  history.clear();
  if (array.count == 0) return 0;
  BEFileCtl be;
  std::string beName;
  int status = OpenBEFile(0, be, beName, 0);
  std::string fedId = ctx.entityFedId;
  if (status == 0) {
    status = GetBEData(be, fedId);
    // The record file is already open here and must be closed again, since the error return below
    // does not do it.
    if (status != 0) {
      std::string none;
      OpenBEFile(1, be, none, 0);
    }
  }
  if (status != 0) {
    Fatal("Error opening data file.", status, " File name = " + beName);
    return status;
  }
  SDFileCtl sd;
  std::string sdName;
  status = OpenSDFile(0, sd, sdName, -2);
  if (status != 0) {
    Fatal("Error opening SD.", status, " File name = " + sdName);
    std::string none;
    OpenBEFile(1, be, none, 0);
    return status;
  }

  Occurrence o;
  std::string occurrenceKey;
  for (int e = array.head; e != 0 && status == 0; e = array.entries[e].next) {
    const std::string& key = array.entries[e].key;
    const TransformTarget t = TransformTarget::FromBytes(key);
    // Only the first six bytes count, so two entries that differ later in the key go into the same
    // guide.
    if (!o.open || key.compare(0, 6, occurrenceKey, 0, 6) != 0) {
      if (o.open) {
        // Cleared before the write; BeginOccurrence sets it again once the next guide is ready.
        o.open = false;
        status = WriteGuide(be, ctx, o);
        if (status != 0) {
          Fatal("Error inserting or replacing data record ", status, WhereText(o.target));
          break;
        }
      }
      o.target = t;
      occurrenceKey = key;
      status = BeginOccurrence(be, sd.slot, ctx, o, history);
      if (status != 0) break;
    }
    const std::string value = RTrimBlanks(OutputValue(array, e));
    StatusMessage("    Updating " + t.state + " Screen:" + RightAligned(std::to_string(t.screen), 3) +
                  " Seq:" + RightAligned(std::to_string(t.sequence), 3) +
                  " Field:" + std::to_string(t.field));
    const int result = PutFld(o.header, FieldDefs(), 0, t.field, value);
    if (result == 0) continue;
    const std::string where = WhereText(t) + " Field number = " + std::to_string(t.field);
    // A warning leaves status at 0 and the loop moves on to the next entry. An unlisted result
    // goes into status, which ends the loop and keeps the current guide from being written.
    if (const char* warning = PutFldWarning(result)) {
      Warning(warning, result, where);
    } else {
      Fatal("Error putting field.", result, where);
      status = result;
    }
    // A "2" is not lowered to "1". After a fatal result the "1" set here is replaced by "2" at the
    // end of the function.
    if (SysCtlFld(106) != "2") SetSysCtlFld(106, "1", "W");
  }
  // An occurrence whose posting broke off is not written half done.
  if (status == 0 && o.open) {
    status = WriteGuide(be, ctx, o);
    if (status != 0)
      Fatal("Error inserting or replacing guide ", status,
            o.target.state + " " + std::to_string(o.target.screen));
  }
  // Reached after a broken-off posting as well, so both files are closed in either case; an
  // earlier error stays the returned one.
  const int sdClosed = OpenSDFile(1, sd, sdName, 0);
  std::string none;
  const int beClosed = OpenBEFile(1, be, none, 0);
  if (sdClosed != 0 || beClosed != 0) {
    Fatal("Error closing BE File ", beClosed != 0 ? beClosed : sdClosed, beName);
    if (status == 0) status = beClosed != 0 ? beClosed : sdClosed;
  }
  // Set without "W"; both callers' paths in RunImport write the field again with "W" before the
  // program ends.
  if (status != 0) SetSysCtlFld(106, "2", "");
  return status;
}

void RunImport(const std::string& source) {
  ImportRun& run = Run();
  // Reset before the first step that can fail, so that a fatal ending finds no open flag or
  // history from elsewhere.
  run = ImportRun();
  run.source = source;
  int status = TransformErrorLog(kLogCreate, 0, 0, "", "");
  const TransferContext ctx = LoadTransferContext();
  const std::string fileName = FileNameParam();
  int fileNo = 0;
  if (status == 0) {
    const int rc = OpenAsciiFile(fileName, fileNo);
    if (rc != 0) FatalEnd("Error opening input ASCII file.", rc, " File name = " + fileName);
    // Only the two sources have a transform file and a record layout.
    if (source != "1" && source != "2") status = kNoRecordFormat;
  }
  if (status == 0) {
    status = source == "2" ? OpenQtdFmvFile() : OpenImpExpFile();
    if (status == 0) run.transformOpen = true;
    else Fatal("Error opening transform database", status, TransformFileName(source == "2" ? "qtdfmv.btv" : "impexp.btv"));
  }
  if (status != 0) FatalEnd("Error in StartUp.", status, "");

  OutputArray array;
  if (int rc = ClearOutputArray(array)) FatalEnd("Error clearing output array.", rc, "");
  std::vector<std::string> installed;
  if (ctx.managerCode == "HN") {
    // Under HN a target counts as installed only if its state is FD.
    installed = {"FD"};
  } else if (int rc = LoadInstalledStates(installed)) {
    FatalEnd("Error loading installed states.", rc, "");
  }
  // Ten characters, the layout of the record key: type in three, state in two, code in five.
  const std::string defaultKey = source == "2" ? "FMV       " : std::string(10, ' ');
  std::string line;
  // Read ahead of the loop: an empty file skips it and goes straight to the cleanup with nothing
  // to post.
  int readStatus = ReadAsciiRecord(fileNo, line);
  if (readStatus != 0 && readStatus != kAsciiEndOfFile)
    FatalEnd("Error reading an ASCII record.", readStatus, "");

  std::string lastType;
  bool haveType = false, formatFound = false;
  RecordFormat format;
  std::vector<FormatElement> elements;
  std::string literal;
  while (readStatus != kAsciiEndOfFile) {
    // On a blank line find_first_not_of gives npos, and min brings it down to the line's length,
    // where substr returns an empty string instead of throwing. A line of two blanks and "abc 1"
    // gives type "ABC".
    const size_t first = std::min(line.size(), line.find_first_not_of(' '));
    const std::string type = source == "2" ? "FMV" : Upper(line.substr(first, 3));
    // The format is fetched again only when the type changes. An unknown type is remembered too,
    // so a run of such records gets a warning each but a single lookup.
    if (!haveType || type != lastType) {
      haveType = true;
      lastType = type;
      const int rc = GetRecordFormat(type, format, elements, literal);
      formatFound = rc == 0;
      if (rc != 0 && rc != kNoRecordFormat)
        FatalEnd("Error getting a format for record: " + type, rc, line);
    }
    std::string key;
    int rc = 0;
    // A record passes three gates: a known format, a key that can be built, and a state other than
    // HW. The first two failures are logged; an HW record is passed over silently.
    if (!formatFound) {
      Warning("Format indicator not found for record: " + type, kNoRecordFormat, line);
    } else if ((rc = BuildRecordKey(defaultKey, line, format, elements, key)) != 0) {
      Warning("Key not found for record.", rc, key);
    } else if (key.substr(3, 2) != "HW") {
      // The key "ABCXY 12.5" splits into type "ABC", state "XY" and code " 12.5". The field number
      // is appended to these for the lookup, so each data field has its own transform entry.
      const std::string recType = key.substr(0, 3), state = key.substr(3, 2), code = key.substr(5, 5);
      for (int n = 1; n <= format.dCount; ++n) {
        const std::string fieldText = KeyNumberText(n);
        const std::string foreign = recType + state + code + fieldText;
        StatusMessage("                           QVC " + state + " " + RightAligned(code, 5));
        TransformTarget target;
        // Preset so that a code GoodCode refuses ends in the same warning as a failed lookup,
        // without touching the transform file.
        int lookup = kBtvKeyNotFound;
        bool found = false;
        if (GoodCode(code)) {
          lookup = source == "2" ? GetFedmoveTransform(foreign, target)
                                 : GetImportTransform(foreign, target);
          if (lookup == 0) {
            // A target in a state that is not installed is treated as if it had no entry.
            found = Listed(installed, target.state);
            if (!found) lookup = kBtvKeyNotFound;
          } else if (lookup != kBtvKeyNotFound && lookup != kNoRecordFormat) {
            FatalEnd("Error in checking for input key. ", lookup, line);
          }
        }
        if (!found) {
          Warning("Record not imported, key not found: " + recType + " " + state + " " + code +
                      " " + fieldText,
                  lookup, line);
          if (SysCtlFld(106) != "2") SetSysCtlFld(106, "1", "");
          continue;
        }
        std::string value;
        // A truncated value is still imported after its warning. Another error gives up the
        // remaining fields of the record, whereas a missing transform key above skips just the one
        // field.
        rc = GetAsciiField(value, line, "D", n, format, elements);
        if (rc == kAsciiTruncated) {
          Warning("Field truncated while importing. ", rc, line);
        } else if (rc != 0) {
          Warning("Record not imported, field not found.", rc, line);
          break;
        }
        // Source "1" has a single target and leaves after one pass. Source "2" goes through the
        // duplicates of the same key: the first target is taken only if its state is SE, a later
        // one if its state is installed. With targets SE, XY and ZZ, where only XY is installed
        // besides SE, the value goes to SE and XY.
        for (bool first = true;; first = false) {
          const bool insert = source == "1" || (first ? target.state == "SE" : Listed(installed, target.state));
          if (insert) {
            // Room is checked before the insert. When there is none, the collected values are
            // posted and the array is emptied, so one guide can be written in several postings,
            // each starting from what the file then holds.
            if (CheckOutputRoom(value, array) != 0) {
              if (WriteOutputArray(ctx, array, run.history) != 0) EndAfterFailedPosting();
              if (int c = ClearOutputArray(array)) FatalEnd("Error Clearing Outpur Array", c, "");
            }
            if (int c = InsertGuideKey(target, value, array))
              FatalEnd("Error inserting guide key in output array.", c, line);
          }
          if (source == "1") break;
          // Overwrites target with the next duplicate, which the following pass then judges; key
          // not found is the regular end.
          const int next = GetNextFedmoveDuplicate(foreign, target);
          if (next == kBtvKeyNotFound) break;
          if (next != 0) FatalEnd("Error getting QTDFedmove duplicate.", next, line);
        }
      }
    }
    readStatus = ReadAsciiRecord(fileNo, line);
    if (readStatus != 0 && readStatus != kAsciiEndOfFile)
      FatalEnd("Error reading an ASCII record.", readStatus, "");
  }

  // A failure here does not end the program at once: the input, the transform file and the history
  // list are still dealt with, and status keeps the first error.
  status = WriteOutputArray(ctx, array, run.history);
  if (status != 0) Fatal("Error writing final output array", status, "");
  const int closed = CloseAsciiFile(fileNo);
  if (status == 0) status = closed;
  CloseTransformFile();
  const int written = WriteHistoryList(run.history);
  if (written != 0) {
    Fatal("Error writing to tax history file", written, HistoryListName());
    if (status == 0) status = written;
  }
  if (source == "1")
    for (int f = 163; f <= 166; ++f) SetSysCtlFld(f, "", "");
  if (status != 0) {
    Fatal("Bad Status at Import CleanUp.", status, "");
    SetSysCtlFld(106, "2", "W");
  } else if (Trace().LastRunTimeError != 0) {
    Fatal("Error detected in Import.", Trace().LastRunTimeError, "");
    SetSysCtlFld(106, "2", "W");
  } else {
    // The value does not change; the "W" is the point, since the "1" for a record without a key
    // was set without it.
    SetSysCtlFld(106, SysCtlFld(106), "W");
  }
  TransformErrorLog(kLogSummary, 0, 0, "", "");
  StatusMessage("");
  EndTransfer();
}

// Relies on the state in Run(): the transform file is closed if it was open, and the states listed
// so far are written.
void EndImportAfterError(int err) {
  TrapModuleError(kImportTraceName, err, 0);
  FatalEnd("Error detected in Import.", err, "");
}
