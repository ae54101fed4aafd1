/*
 * Runs the rollup as one straight sequence driven by RunRollup, with the shared state in Run().
 * Model files fill a list of QVC descriptions. For each division an export walk hands its output
 * array to a callback, which stores one amount per record and column in a Btrieve work file.
 * RollupQvcTotals then fills the gaps, sums each row, writes the totals as text and reads them
 * back as one more column, and the report is printed from the same work file by its second key.
 * Errors that end the run go through FatalExit, which does not return, so callers need no cleanup
 * of their own.
 */
#include "programs/rolldivs/rollup.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "lib/system/btrieve.h"
#include "lib/system/btvcreate.h"
#include "lib/system/criterr.h"
#include "lib/system/filecopy.h"
#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/taxdata/guidefile.h"
#include "lib/taxdata/records.h"
#include "lib/taxdata/screens.h"
#include "lib/transfer/asciiout.h"
#include "lib/transfer/asciirec.h"
#include "lib/transfer/exclog.h"
#include "lib/transfer/exportwalk.h"
#include "lib/transfer/transform.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"

const char kRollupTraceName[] = "ROLLDIVS";

namespace {

constexpr int kErrOverflow = 6;
// Five characters of QVC number followed by 35 of description, as PutModelLine builds it and
// QvcList takes it apart.
constexpr int kQvcRecordSize = 40;
constexpr int kAmountWidth = 13;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Trim(const std::string& s) { return QPLTrim(QPRTrim(s)); }

// Pads with zeros on the left, so that column numbers sort as text in key 0: 7 with width 3 gives
// "007". A number wider than the width comes back whole.
std::string Digits(int n, size_t width) {
  std::string s = std::to_string(n);
  return s.size() < width ? std::string(width - s.size(), '0') + s : s;
}

// What the run holds, for its end and for the fatal ending.
struct RollupRun {
  std::string manager, state, entity, station, fedId, group;
  std::string keptName;  // fields 163-167 of the federal manager, put back at the end
  // The order of the lines fixes the columns: the entry at index c - 1 is column c, and the total
  // goes into the column after the last one.
  std::vector<DivisionLine> divisions;
  bool extension = false;
  int workSlot = 0, qvcSlot = 0;
  int qtdNo = 0, reportNo = 0;
  // The first entry is the run's own state and gives state index "01"; a second one gives "02".
  std::vector<std::string> exportStates;
};

// A single static instance, so that FatalExit and EndRollupAfterError can reach the run's state
// without being passed it. RunRollup resets it at its start.
RollupRun& Run() {
  static RollupRun r;
  return r;
}

// The rollup's own results are written under work names and take their places only when the
// whole rollup has succeeded, so that a failed run leaves the parent's earlier results as they
// were.
std::string QtdWorkName() { return WorkDir() + "WKDVQD" + Env("WSID") + ".TMP"; }
std::string ReportWorkName() { return WorkDir() + "WKDVRP" + Env("WSID") + ".TMP"; }

// Spreads a name over five fields of 10 characters: characters 0-9 go to field 163, characters
// 40-49 to field 167. Fitting to 50 first makes all five fields get written, so nothing of a
// longer earlier name remains.
void PutFileNameParam(const std::string& name) {
  const std::string n = Fit(name, 50);
  for (int i = 0; i < 5; ++i) SetSysCtlFld(163 + i, n.substr(static_cast<size_t>(i) * 10, 10), "");
}

// Does nothing for managers other than "HN", because RunRollup keeps the old name for that manager
// alone; without this test their fields would be overwritten with an empty name.
void RestoreFileNameParam(const std::string& mode) {
  if (Run().manager != "HN") return;
  PutFileNameParam(Run().keptName);
  // Field 167 gets the value it already holds. The point of the call is the mode, applied once
  // after all five fields are in place.
  SetSysCtlFld(167, SysCtlFld(167), mode);
}

// Works at any stage of a run. The Btrieve reset and CloseAll come first because a file still open
// may refuse deletion, and each name is tested because a failure can come before that file was
// created. The final result files are not in the list.
void DiscardWorkFiles() {
  int slot = 0, len = 0;
  std::string key;
  BtrieveFar(kOpReset, slot, nullptr, len, key, 0);
  basic::CloseAll();
  for (const std::string& name :
       {RollupWorkFileName(), QvcListFileName(), QtdWorkName(), ReportWorkName()})
    if (basic::FileExists(name)) basic::Kill(name);
}

// The fatal ending: the entry, the summary, every file closed and the work files gone, the
// federal manager's file name back, field 106 "2".
[[noreturn]] void FatalExit(const std::string& message, int code, const std::string& record) {
  TransformErrorLog(kLogEntry, kLogFatal, code, message, record);
  TransformErrorLog(kLogSummary, 0, 0, "", "");
  DiscardWorkFiles();
  RestoreFileNameParam("");
  // "2" is the counterpart of the "0" that RunRollup sets after a complete run.
  SetSysCtlFld(106, "2", "W");
  StatusMessage("");
  EndTransfer();
}

// The size of data on entry is the buffer length given to Btrieve, so a reader must pass a string
// of the full record size. Btrieve changes len to the length of the record. The Btrieve status is
// returned as it is, and each caller decides which statuses count as normal.
int Call(int op, int slot, std::string& data, std::string& key, int keyNum) {
  int len = static_cast<int>(data.size());
  const int rc = BtrieveFar(op, slot, data.data(), len, key, keyNum);
  // After a shorter record the string stays short, which is why loops that reuse it must bring it
  // back to full size before the next read.
  if (rc == 0 && len >= 0 && len < static_cast<int>(data.size())) data.resize(static_cast<size_t>(len));
  return rc;
}

// Creates and opens both work files and returns the first status that is not zero. Later steps
// find them through the two slots in Run().
int CreateWorkFiles() {
  RollupRun& run = Run();
  std::string spec = BTFileSpec(kRollupRecordSize, 2, 4, 0, 0);
  // Key 0 is bytes 1 to 14: kind 4, QVC number 5, state index 2 and column 3, the same text that
  // Key0() builds.
  spec += BTKeySpec(1, 14, 0, 1, 0, 0);
  // These three segments form key 1: group, line and position. Key positions count from 1, so
  // bytes 28, 30 and 32 are the offsets 27, 29 and 31 used in RollupRecord::Bytes; change both
  // places together.
  spec += BTKeySpec(28, 2, 1, 1, 1, 1);
  spec += BTKeySpec(30, 2, 1, 1, 1, 1);
  spec += BTKeySpec(32, 2, 1, 1, 1, 0);
  int rc = CreateBtrieveFile(RollupWorkFileName(), spec, 0);
  int len = 0;
  std::string key = RollupWorkFileName();
  if (rc == 0) rc = BtrieveFar(kOpOpen, run.workSlot, nullptr, len, key, kOpenAccelerated);
  if (rc != 0) return rc;
  spec = BTFileSpec(kQvcRecordSize, 1, 1, 0, 0) + BTKeySpec(1, 5, 1, 1, 0, 0);
  rc = CreateBtrieveFile(QvcListFileName(), spec, 0);
  key = QvcListFileName();
  if (rc == 0) rc = BtrieveFar(kOpOpen, run.qvcSlot, nullptr, len, key, kOpenAccelerated);
  return rc;
}

// A model line into the QVC list: a number already there is deleted by a deletion line and
// gets the description of any other line; a new number is inserted (a deletion of a number
// not there has nothing to delete).
void PutModelLine(const ModelLine& m) {
  std::string rec(kQvcRecordSize, ' '), key = m.qvc;
  // Besides telling whether the number exists, this read makes its record the current one, which
  // the Btrieve update and delete below act on.
  int rc = Call(kOpGetEqual, Run().qvcSlot, rec, key, 0);
  const std::string wanted = m.qvc + Fit(m.description, 35);
  if (rc == 0) {
    rec = wanted;
    rc = m.deletion ? Call(kOpDelete, Run().qvcSlot, rec, key, 0)
                    : Call(kOpUpdate, Run().qvcSlot, rec, key, 0);
  } else if (rc == kBtvKeyNotFound) {
    rc = 0;
    if (!m.deletion) {
      rec = wanted;
      key = m.qvc;
      rc = Call(kOpInsert, Run().qvcSlot, rec, key, 0);
      if (rc == kBtvDuplicateKey) rc = 0;
    }
  }
  if (rc != 0) FatalExit("Error writing Rollup record", rc, " Record = " + m.qvc);
}

void ReadModelFile(const std::string& name) {
  const int no = basic::FreeFile();
  // File number 0 means that none is free; it is turned into an error code so that both failures
  // take the same fatal path.
  int rc = no == 0 ? basic::kErrTooManyFiles : basic::Open(name, no, basic::Mode::Input);
  if (rc != 0) FatalExit("Error opening Model file", rc, " File name = " + name);
  ModelReader reader;
  for (;;) {
    bool atEnd = false;
    rc = basic::Eof(no, atEnd);
    if (rc != 0 || atEnd) break;
    std::string line;
    rc = basic::LineInput(no, line);
    if (rc != 0) break;
    // Every line goes through the reader, even one that yields nothing, because the reader
    // remembers whether the next line is to be hidden.
    const ModelLine m = reader.Next(line);
    if (m.counts) PutModelLine(m);
  }
  basic::Close(no);
  // Reading past the end is accepted as a normal end of the file; other errors end the run.
  if (rc != 0 && rc != basic::kErrInputPastEnd)
    FatalExit("Error opening Model file", rc, " File name = " + name);
}

// Fills run.divisions and run.extension. The head line says how many division lines follow: fewer
// lines than that end the run with a read error, and lines beyond the count are not read.
void ReadDivisionFile() {
  RollupRun& run = Run();
  const std::string name = DivisionFileName();
  const int no = basic::FreeFile();
  int rc = no == 0 ? basic::kErrTooManyFiles : basic::Open(name, no, basic::Mode::Input);
  if (rc != 0) FatalExit("Error opening Division file", rc, " File name = " + name);
  std::string line;
  int count = 0;
  rc = basic::LineInput(no, line);
  if (rc == 0) ParseDivisionHead(line, run.extension, count);
  for (int i = 0; rc == 0 && i < count; ++i) {
    rc = basic::LineInput(no, line);
    if (rc == 0) run.divisions.push_back(ParseDivisionLine(line));
  }
  basic::Close(no);
  if (rc != 0) FatalExit("Error Reading Division file", rc, " File name = " + name);
}

std::string RecordText(const RollupRecord& r) {
  return " Record = " + r.kind + " " + r.qvc + " " + r.stateIndex + " " + r.column + " " + r.amount;
}

// Inserts the record; a key already present counts as success.
void InsertRollupRecord(const RollupRecord& r) {
  std::string data = r.Bytes(), key = r.Key0();
  const int rc = Call(kOpInsert, Run().workSlot, data, key, 0);
  if (rc != 0 && rc != kBtvDuplicateKey) FatalExit("Error writing Rollup record", rc, RecordText(r));
}

// Updates the record of the same key 0 (read first to be positioned on it).
void UpdateRollupRecord(const RollupRecord& r) {
  std::string data(kRollupRecordSize, ' '), key = r.Key0();
  int rc = Call(kOpGetEqual, Run().workSlot, data, key, 0);
  if (rc == 0) {
    // The read above filled the buffer with the stored record, so the new bytes can go in only
    // now.
    data = r.Bytes();
    key = r.Key0();
    rc = Call(kOpUpdate, Run().workSlot, data, key, 0);
  }
  if (rc != 0) FatalExit("Error writing Rollup record", rc, RecordText(r));
}

// A second record with the same key replaces the first; amounts are not added here. Any failure of
// the read leads to the insert, whose own status then decides whether the run ends.
void PutRollupRecord(const RollupRecord& r) {
  std::string data(kRollupRecordSize, ' '), key = r.Key0();
  if (Call(kOpGetEqual, Run().workSlot, data, key, 0) == 0) UpdateRollupRecord(r);
  else InsertRollupRecord(r);
}

// An amount as the work file holds it: 13 characters; a longer number does not fit.
std::string AmountField(const std::string& value, const std::string& where) {
  const std::string t = Trim(value);
  if (t.size() > static_cast<size_t>(kAmountWidth))
    FatalExit("Error writing Rollup record", kErrOverflow, where + " " + t);
  return Fit(t, kAmountWidth);
}

// The output array of division column c into the work file: one record per record type, state
// and code, the amount its first field's value.
ExportWalkFailure WriteRollupRecords(OutputArray& array, int column) {
  RollupRun& run = Run();
  std::string prefix;
  RecordFormat format;
  std::vector<FormatElement> elements;
  std::string literal;
  for (int e = array.head; e != 0; e = array.entries[static_cast<size_t>(e)].next) {
    const OutputEntry& entry = array.entries[static_cast<size_t>(e)];
    // Later fields of the record just handled are passed over, which leaves the first field's
    // value as the amount. The comparison is with the last prefix alone, so the entries of one
    // record must be neighbours in the list.
    if (!prefix.empty() && entry.key.compare(0, 5, prefix) == 0) continue;
    // Set before the checks below, so a record without a usable format or number is logged once
    // and its remaining fields are skipped as well.
    prefix = entry.key.substr(0, 5);
    const std::string code = RecordTypeCode(prefix.substr(0, 1));
    if (GetRecordFormat(code, format, elements, literal) != 0) {
      TransformErrorLog(kLogEntry, kLogWarning, kNoRecordFormat, "Unable to get a format.",
                        " Format = " + prefix.substr(0, 1));
      continue;
    }
    RollupRecord r;
    // The kind is the format's literal where it has one (the calculation files' line kinds),
    // else its record-type code.
    r.kind = Fit(format.lCount > 0 ? literal : code, 4);
    const std::string qvc = ScreenNumberText(EntryCodeKey(entry));
    // Key 0 has fixed positions, so a number of another length cannot be stored under its own
    // value; the record is left out with a warning and the run goes on.
    if (qvc.size() != 5) {
      TransformErrorLog(kLogEntry, kLogWarning, kErrOverflow, "Unable to build a key.",
                        " Record = " + qvc);
      continue;
    }
    r.qvc = qvc;
    const std::string state = prefix.substr(1, 2);
    // "03" is not used here: RollupQvcTotals gives it to the total records.
    r.stateIndex = state == run.exportStates[0] ? "01" : "02";
    r.column = Digits(column, 3);
    ColumnPlace(column, r.group, r.position);
    r.amount = AmountField(OutputValue(array, e), " Record = " + r.kind + " " + r.qvc);
    PutRollupRecord(r);
  }
  return ExportWalkFailure();
}

// Exports one division into its column, counted from 1. The division's BE file is opened,
// positioned by the federal id, used by the walk and closed again, while the guide file's slot
// belongs to the caller and stays open.
void CollectDivision(int column, int sdSlot) {
  RollupRun& run = Run();
  const DivisionLine& d = run.divisions[static_cast<size_t>(column - 1)];
  std::string fedId = d.FedIdDigits();
  std::string beName = DataDir() + "BE" + d.entity + SysCtlFld(4) + ".BTV";
  BEFileCtl be;
  int rc = OpenBEFile(0, be, beName, 0);
  if (rc == 0) {
    rc = GetBEData(be, fedId);
    // The file is closed when the id is not found, but rc keeps the status of the lookup, so the
    // message reports the real cause.
    if (rc != 0) {
      std::string none;
      OpenBEFile(1, be, none, 0);
    }
  }
  if (rc != 0) FatalExit("Error opening descr. file.", rc, " File name = " + beName);
  StatusMessage("Processing Rollup For " + run.entity + " Division " + d.entity);
  OutputArray array;
  ExportWalk walk;
  walk.be = &be;
  walk.sdSlot = sdSlot;
  walk.fedId = fedId;
  walk.states = run.exportStates;
  walk.kind = "2";
  walk.lockGuides = true;
  // The walk passes its output array to this callback. The column is captured by value, which ties
  // the stored records to this division.
  walk.flush = [column](OutputArray& a) { return WriteRollupRecords(a, column); };
  const ExportWalkFailure f = RunExportWalk(walk, array);
  if (f.status != 0) FatalExit(f.message, f.status, f.record);
  std::string none;
  if (int r = OpenBEFile(1, be, none, 0)) FatalExit("Error closing BE File ", r, " File name = " + beName);
}

// Every record of the work file by key keyNum.
std::vector<RollupRecord> AllRecords(int keyNum) {
  std::vector<RollupRecord> out;
  std::string data(kRollupRecordSize, ' '), key(14, '\0');
  int rc = Call(kOpGetFirst, Run().workSlot, data, key, keyNum);
  while (rc == 0) {
    out.push_back(RollupRecord::FromBytes(data));
    // Call may have shortened the buffer to the last record's length, so it gets its full size
    // back before the next read.
    data.assign(kRollupRecordSize, ' ');
    rc = Call(kOpGetNext, Run().workSlot, data, key, keyNum);
  }
  if (rc != kBtvEndOfFile && rc != kBtvKeyNotFound)
    FatalExit("Error writing Rollup record", rc, " Record = ");
  return out;
}

void WriteQtdLine(const std::string& line) {
  if (int rc = basic::PrintLine(Run().qtdNo, line)) FatalExit("Error opening ASCII file", rc, " File name = " + QtdCalcFileName());
}

// Works in two passes. The first groups the records by row, adds missing columns, sums and writes
// one text line per row; the second reads those lines back as the total column. With three
// divisions and 010.0 holding 100 in column 001 and 50.5 in 003, column 002 is added blank, the
// line ends in "010.0 150.5", and the total goes to column 004, which is group 1, position 4.
void RollupQvcTotals() {
  RollupRun& run = Run();
  const int n = static_cast<int>(run.divisions.size());
  const std::vector<RollupRecord> records = AllRecords(0);
  int lineNo = 0;
  for (size_t i = 0; i < records.size();) {
    // Eleven characters are kind, QVC number and state index, that is key 0 without the column.
    // Key 0 order brings the columns of one row together.
    const std::string groupKey = records[i].Key0().substr(0, 11);
    std::vector<RollupRecord> group;
    for (; i < records.size() && records[i].Key0().compare(0, 11, groupKey) == 0; ++i)
      group.push_back(records[i]);
    ++lineNo;
    const RollupRecord first = group.front();
    // Adds a blank record for each division without an amount, so that every row has all its
    // columns. A blank amount counts as 0 in the sum.
    for (int c = 1; c <= n; ++c) {
      const std::string col = Digits(c, 3);
      if (std::any_of(group.begin(), group.end(), [&](const RollupRecord& r) { return r.column == col; }))
        continue;
      RollupRecord r = first;
      r.column = col;
      r.amount = std::string(kAmountWidth, ' ');
      ColumnPlace(c, r.group, r.position);
      r.line = lineNo;
      InsertRollupRecord(r);
      group.push_back(r);
    }
    StatusRightMessage("         Rolling up QVC: " + first.qvc);
    const bool single = SingleColumnQvc(run.manager, first.qvc);
    double total = 0;
    for (RollupRecord& r : group) {
      // For these numbers column 001 alone gives the total; the other columns show "*" in place of
      // their amounts.
      if (single && r.column != "001") r.amount = Fit("*", kAmountWidth);
      else total += AmountValue(r.amount);
      // All columns of a row share one line number, and key 1 uses it to keep the row together.
      // The records stored by the export walk get theirs here.
      r.line = lineNo;
      UpdateRollupRecord(r);
    }
    const std::string totalText = ShortestDecimal(total);
    if (totalText.size() > static_cast<size_t>(kAmountWidth))
      FatalExit("Error writing Rollup record", kErrOverflow,
                " Record = " + first.kind + " " + first.qvc + " " + totalText);
    WriteQtdLine(Trim(first.kind) + " " + first.qvc + " " + totalText);
  }

  // The file must be closed before it is opened for input, so that all lines are written out. The
  // number is set to 0 because the handle is no longer in use.
  int rc = basic::Close(run.qtdNo);
  run.qtdNo = 0;
  const int no = basic::FreeFile();
  if (rc == 0) rc = basic::Open(QtdWorkName(), no, basic::Mode::Input);
  if (rc != 0) FatalExit("Error opening ASCII file", rc, " File name = " + QtdCalcFileName());
  std::string line;
  rc = basic::LineInput(no, line);  // the empty first line
  // One line was written per row, in row order, so this counter runs through the same values as
  // lineNo above and puts each total on the line of its row.
  for (int counter = 1; rc == 0; ++counter) {
    bool atEnd = false;
    if (basic::Eof(no, atEnd) != 0 || atEnd) break;
    if ((rc = basic::LineInput(no, line)) != 0) break;
    RollupRecord t;
    t.kind = Fit("T", 4);
    std::string qvc, amount;
    ParseTotalLine(line, qvc, amount);
    t.qvc = Fit(qvc, 5);
    t.stateIndex = "03";
    // The total is the column after the last division: with four divisions it is 005, which
    // ColumnPlace puts in group 2, position 1.
    t.column = Digits(n + 1, 3);
    ColumnPlace(n + 1, t.group, t.position);
    t.line = counter;
    t.amount = Fit(amount, kAmountWidth);
    StatusRightMessage(" Totalling QVC: " + t.qvc);
    InsertRollupRecord(t);
  }
  basic::Close(no);
  if (rc != 0 && rc != basic::kErrInputPastEnd)
    FatalExit("Error opening ASCII file", rc, " File name = " + QtdCalcFileName());
}

// Returns number and description pairs in ascending order of the number, the file's single key.
std::vector<std::pair<std::string, std::string>> QvcList() {
  std::vector<std::pair<std::string, std::string>> out;
  std::string data(kQvcRecordSize, ' '), key(5, '\0');
  for (int rc = Call(kOpGetFirst, Run().qvcSlot, data, key, 0); rc == 0;
       rc = Call(kOpGetNext, Run().qvcSlot, data, key, 0)) {
    // A shorter record is filled with blanks, so that the two substr calls always find their
    // positions.
    data.resize(kQvcRecordSize, ' ');
    out.emplace_back(data.substr(0, 5), data.substr(5, 35));
    data.assign(kQvcRecordSize, ' ');
  }
  return out;
}

void WriteAuditReport() {
  RollupRun& run = Run();
  std::time_t now = std::time(nullptr);
  char date[16], time[16];
  std::strftime(date, sizeof date, "%m-%d-%Y", std::localtime(&now));
  std::strftime(time, sizeof time, "%H:%M:%S", std::localtime(&now));
  ReportContext ctx{date, time, run.entity, run.state, SysCtlFld(4), Env("WSID"), run.divisions};
  // Key 1 order gives one group of four columns after the other, and within a group the lines with
  // their positions from left to right.
  const std::vector<RollupRecord> byKey1 = AllRecords(1);
  int group = 0;
  for (const RollupRecord& r : byKey1)
    if (r.group != group) StatusMessage(" Generating QVC Report: " + std::to_string(group = r.group));
  for (const std::string& l : AuditReportLines(ctx, byKey1, QvcList()))
    if (int rc = basic::PrintLine(run.reportNo, l))
      FatalExit("Error opening Print file", rc, " File name = " + AuditReportName());
}

// A work result into its place; the copy never leaves half a target.
void Publish(const std::string& from, const std::string& to, const std::string& message) {
  std::string buffer(8192, '\0');
  int stage = 0;
  CopyFile(from, to, buffer, stage);
  // The copy's success is read from the critical error state. The work file is deleted after this
  // test, once its copy is in place.
  if (CritErrorOccurred()) FatalExit(message, CritErrorCode(), " File name = " + to);
  basic::Kill(from);
}

}  // namespace

// Fixed layout with offsets from 0: kind 0, QVC number 4, state index 9, column 11, amount 14,
// then group, line and position as 16-bit numbers at 27, 29 and 31. The six zero bytes hold the
// place for those numbers. FromBytes and the key definitions in CreateWorkFiles rely on the same
// offsets.
std::string RollupRecord::Bytes() const {
  std::string b = Fit(kind, 4) + Fit(qvc, 5) + Fit(stateIndex, 2) + Fit(column, 3) +
                  Fit(amount, kAmountWidth) + std::string(6, '\0');
  PutLE16(b, 27, group);
  PutLE16(b, 29, line);
  PutLE16(b, 31, position);
  return b;
}

RollupRecord RollupRecord::FromBytes(const std::string& bytes) {
  // A short record is filled to 33 bytes, so the reads below stay in range and missing numbers
  // come out as 0.
  const std::string b = Fit(bytes, kRollupRecordSize, '\0');
  RollupRecord r;
  r.kind = b.substr(0, 4);
  r.qvc = b.substr(4, 5);
  r.stateIndex = b.substr(9, 2);
  r.column = b.substr(11, 3);
  r.amount = b.substr(14, 13);
  r.group = GetLE16(b, 27);
  r.line = GetLE16(b, 29);
  r.position = GetLE16(b, 31);
  return r;
}

// Built from the fields that RunRollup reads as entity (8), state (17) and station (21).
std::string DivisionFileName() {
  return WorkDir() + SysCtlFld(8) + SysCtlFld(17) + SysCtlFld(21) + ".DIV";
}
std::string HistoryFileName(const std::string& division, const std::string& state) {
  return Env("GID") + division + Env("YY") + state + "S.HIS";
}
// The workstation id in the name keeps the work files of different workstations apart in one
// directory.
std::string RollupWorkFileName() { return WorkDir() + "WKDVRL" + Env("WSID") + ".TMP"; }
std::string QvcListFileName() { return WorkDir() + "WKQVCL" + Env("WSID") + ".TMP"; }
std::string QtdCalcFileName() {
  return WorkDir() + SysCtlFld(18) + "Q_D" + SysCtlFld(21) + ".DIS";
}
std::string AuditReportName() { return Env("GID") + SysCtlFld(8) + SysCtlFld(17) + "DR_.QVP"; }

// The order matters: work files before model lines, divisions before the export, the export before
// the totals, the totals before the report. Final names are written at the very end.
void RunRollup() {
  RollupRun& run = Run();
  run = RollupRun();
  run.manager = SysCtlFld(18);
  if (run.manager == "HN") {
    SysCtlFld(163);
    // Field n begins at (n - 1) * 10, so 50 characters from 1620 are fields 163 to 167. They must
    // be saved before PutFileNameParam overwrites them.
    run.keptName = SysCtl().record.substr(162 * 10, 50);
  }
  run.fedId = SysCtlFld(3);
  run.state = SysCtlFld(17);
  run.station = SysCtlFld(21);
  run.entity = SysCtlFld(8);
  StatusMessage("Processing Rollup For " + run.entity);
  PutFileNameParam(DivisionFileName());
  TransformErrorLog(kLogCreate, 0, 0, "", "");
  run.exportStates = {run.state};
  // Managers other than "HN" export "SE" as well as the run's state; its records get state index
  // "02".
  if (run.manager != "HN") run.exportStates.push_back("SE");

  if (int rc = CreateWorkFiles())
    FatalExit("Error opening Rollup file.", rc, " File name = " + RollupWorkFileName());
  ReadDivisionFile();
  const std::string mp = Env("MP");
  if (run.extension) {
    ReadModelFile(mp + run.state + SysCtlFld(9) + "EXT.DIS");
  } else {
    ReadModelFile(mp + run.state + "MODELZ.DIS");
    // Read second on purpose: its lines change, add to or delete what the general model put into
    // the list.
    if (run.state != "FD") ReadModelFile(mp + run.state + SysCtlFld(9) + "NEW.DIS");
  }
  if (int rc = OpenQtdClcFile()) FatalExit("Error opening transform database", rc, "");
  run.qtdNo = basic::FreeFile();
  int rc = basic::Open(QtdWorkName(), run.qtdNo, basic::Mode::Output);
  // Both result files begin with an empty line; RollupQvcTotals skips it when it reads the totals
  // back.
  if (rc == 0) rc = basic::PrintLine(run.qtdNo, "");
  if (rc != 0) FatalExit("Error opening ASCII file", rc, " File name = " + QtdCalcFileName());
  run.reportNo = basic::FreeFile();
  rc = basic::Open(ReportWorkName(), run.reportNo, basic::Mode::Output);
  if (rc == 0) rc = basic::PrintLine(run.reportNo, "");
  if (rc != 0) FatalExit("Error opening Print file", rc, " File name = " + AuditReportName());
  SDFileCtl sd;
  std::string sdName;
  // Opened once for the whole run; all divisions use the same slot.
  if (int r = OpenSDFile(0, sd, sdName, -2))
    FatalExit("Error opening Guide file.", r, " File name = " + sdName);

  for (int c = 1; c <= static_cast<int>(run.divisions.size()); ++c) CollectDivision(c, sd.slot);
  CloseQtdClcFile();
  // Catches an error recorded during the walks that did not come back as a failure, before
  // incomplete amounts are summed.
  if (Trace().LastRunTimeError != 0)
    FatalExit("Error detected in export.", Trace().LastRunTimeError, "");

  RollupQvcTotals();
  WriteAuditReport();
  OpenSDFile(1, sd, sdName, 0);
  if (int r = basic::Close(run.reportNo)) FatalExit("Error opening Print file", r, " File name = " + AuditReportName());
  run.reportNo = 0;
  int len = 0;
  std::string key;
  // Both files are closed before they are deleted below.
  BtrieveFar(kOpClose, run.workSlot, nullptr, len, key, 0);
  BtrieveFar(kOpClose, run.qvcSlot, nullptr, len, key, 0);
  basic::Kill(RollupWorkFileName());
  basic::Kill(QvcListFileName());

  // Everything stands: the results take their places and the divisions are marked.
  Publish(QtdWorkName(), QtdCalcFileName(), "Error opening ASCII file");
  Publish(ReportWorkName(), AuditReportName(), "Error opening Print file");
  // Starts at 1, so the first division gets no history file.
  for (size_t i = 1; i < run.divisions.size(); ++i) {
    const std::string name = HistoryFileName(run.divisions[i].entity, run.state);
    const int no = basic::FreeFile();
    // Output mode creates the file or empties an existing one. Nothing is written: the file's
    // presence is the mark.
    int r = basic::Open(name, no, basic::Mode::Output);
    if (r == 0) r = basic::Close(no);
    if (r != 0) FatalExit("Error Creating file", r, " File name = " + name);
  }
  SetSysCtlFld(106, "0", "");
  TransformErrorLog(kLogSummary, 0, 0, "", "");
  RestoreFileNameParam("W");
  // Set again because RestoreFileNameParam returns at once for managers other than "HN", so this
  // is where their run passes mode "W".
  SetSysCtlFld(106, "0", "W");
  StatusMessage("");
  EndTransfer();
}

// Records the error under the module's name first, then ends like any other fatal error, with the
// work files deleted and the kept name put back.
void EndRollupAfterError(int err) {
  TrapModuleError(kRollupTraceName, err, 0);
  FatalExit("Error detected in export.", err, "");
}
