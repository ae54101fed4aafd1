// The record manager's operations, one table of call sequences.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "tests/platform/recmgr/rmtest.h"
#include "tests/support/testenv.h"

using namespace rmtest;
using namespace recmgr;

namespace {

// One call and the answer it must give. The sequences are lists of these, run in order on the same
// handles, so the position left by one step is what the next one starts from.
struct Step {
  int file;            // 0 or 1; -1 for calls without a file (transactions)
  int op;
  std::string in;      // record written, position for get direct, create buffer
  std::string key;     // key buffer given
  int keyNum;
  int buf;             // data buffer length of a read (-1: the length of in)
  // A value of 0 or more replaces the data buffer with that many zero bytes. Steps that must hand
  // something over in the buffer, such as a record or a position, therefore use -1.
  int status;
  // An empty text means that the data is not compared, not that it must come back empty.
  std::string out;     // data expected back (checked when status is 0 or 22)
  std::string outKey;  // expected start of the key buffer afterwards ("" = not checked)
};

// The record goes out as it is given, so its own length is what the length checks of the record
// manager see.
Step Ins(int file, const std::string& rec, int status = 0) { return {file, kOpInsert, rec, "", 0, -1, status, "", ""}; }
// The key number comes last because most sequences update after reading by key 0; those that read
// by key 1 pass 1.
Step Upd(int file, const std::string& rec, int status = 0, int keyNum = 0) {
  return {file, kOpUpdate, rec, "", keyNum, -1, status, "", ""};
}
Step Del(int file, int status = 0) { return {file, kOpDelete, "", "", 0, 0, status, "", ""}; }
// The 64 bytes are more than the records read with this default hold. Since whole strings are
// compared, a read must also cut the buffer down to the length of the record.
Step Get(int file, int op, const std::string& key, int keyNum, int status, const std::string& out = "",
         const std::string& outKey = "", int buf = 64) {
  return {file, op, "", key, keyNum, buf, status, out, outKey};
}
// File -1 sends the step to TxnOp, because a transaction covers the files together and belongs to
// no single handle.
Step Txn(int op, int status = 0) { return {-1, op, "", "", 0, 0, status, "", ""}; }

struct Case {
  const char* name;
  std::string spec0;
  std::string spec1;  // second file, or empty
  std::vector<Step> steps;
};

// GoogleTest looks this function up by the type of the parameter; without it a failing case would
// be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The same four bytes as Pos. The two names keep apart an integer stored in a record and the
// position of a record.
std::string I32(int v) { return Le(v, 4); }
std::string Pos(int p) { return Le(p, 4); }

// The stat buffer expected for a create buffer: record count at bytes 7-10, distinct values of
// each key at bytes 7-10 of its segments' specifications.
std::string StatOf(std::string spec, uint32_t count, std::vector<uint32_t> distinct, std::vector<int> segsPerKey) {
  // For kDupSpec with the records A1, A2 and B1, the count 3 goes to offset 6 and the number of
  // distinct values, 2, to offset 16 + 6 = 22.
  std::string c = Le(count, 4);
  spec.replace(6, 4, c);
  // The first 16 bytes describe the file, so the segments start behind them.
  size_t at = 16;
  for (size_t k = 0; k < distinct.size(); ++k) {
    // A key of several segments repeats its number in each of them, so at moves on by segment and
    // not by key.
    for (int s = 0; s < segsPerKey[k]; ++s, at += 16) spec.replace(at + 6, 4, Le(distinct[k], 4));
  }
  return spec;
}

// A create buffer that claims more keys than it specifies.
std::string KeysClaimed(std::string spec, int keys) {
  // The key count is at offset 4. Raising it without adding blocks makes the buffer too short for
  // its own claim, and the create answers with the buffer length status.
  recmgr::PutU16(spec, 4, keys);
  return spec;
}

// Records with equal first bytes, such as B1.., B2.. and B3.., come back in the order they were
// inserted, and get equal lands on the first of them.
const std::string kDupSpec = Spec(4, {Key({{1, 1}}, kKeyDuplicates)});  // byte 1, duplicates
const std::string kUniqSpec = Spec(4, {Key({{1, 1}})});                  // byte 1, unique
// Key 0 is unique and fixed, key 1 allows duplicates and changes. An update from K2x1 to K2x2 is
// therefore accepted, while K3x2 is refused for touching key 0.
const std::string kTwoKeys = Spec(6, {Key({{1, 2}}), Key({{3, 2}}, kKeyDuplicates | kKeyModifiable)});
// Numeric order puts -5 before 3 and 300 before 70000. Get less or equal with 299 lands on 3, and
// searching beyond either end gives end of file.
const std::string kIntSpec = Spec(6, {Key({{1, 4, 0, kTypeInteger}})});
// The text part decides first and the number second: AA with -1 comes before AB with -3, which
// comes before AB with 2.
const std::string kSegSpec = Spec(6, {Key({{1, 2}, {3, 2, 0, kTypeInteger}})});  // "AB" + int16
// The 4 bytes are the fixed part; a longer record is accepted and a shorter one refused. Reading
// 30 bytes into a buffer of 16 gives the first 16 with the buffer length status, yet the handle
// stands on that record afterwards.
const std::string kVarSpec = Spec(4, {Key({{1, 2}})}, kFileVariable);
// The records 255a, 256c and 1b come as 1, 255, 256 by key 0 and as c, b, a by key 1. "Greater"
// follows the order of the key, so get greater with b on the descending key gives a.
const std::string kUnsDescSpec = Spec(4, {Key({{1, 2, 0, kTypeUnsigned}}), Key({{3, 1, kKeyDescending}}, kKeyDuplicates)});
// Changing B to A fails while A exists; changing it to C works, and B can no longer be found.
const std::string kModUnique = Spec(4, {Key({{1, 1}}, kKeyModifiable)});
// A zero in the key asks for the next number. After 1 has been given out and 10 inserted by hand,
// the next zero becomes 11.
const std::string kAutoSpec = Spec(8, {Key({{1, 4, 0, kTypeAutoInc}})});
// An update moves the record only in the keys whose value changed. Going from k1m1 to k2m1 puts it
// last among the k2 records, while it stays first among the m1 records.
const std::string kDupDup = Spec(6, {Key({{1, 2}}, kKeyDuplicates | kKeyModifiable),
                                     Key({{3, 2}}, kKeyDuplicates | kKeyModifiable)});

// The table of sequences. Expected data is written out as whole records, and the digits in them
// tell duplicates of one value apart. Positions count from 1 in the order of insertion and are not
// given out again: after the second record is deleted, the next one gets 3 and position 2 is an
// invalid address. After a delete the handle has no current record, but next and previous still go
// on from the place where it was.
std::vector<Case> Cases() {
  return {
      {"DuplicatesComeBackInInsertionOrder", kDupSpec, "",
       {Ins(0, "B1.."), Ins(0, "A1.."), Ins(0, "B2.."), Ins(0, "A2.."), Ins(0, "B3.."),
        Get(0, kOpGetFirst, "", 0, 0, "A1..", "A"), Get(0, kOpGetNext, "", 0, 0, "A2.."),
        Get(0, kOpGetNext, "", 0, 0, "B1.."), Get(0, kOpGetNext, "", 0, 0, "B2.."),
        Get(0, kOpGetNext, "", 0, 0, "B3.."), Get(0, kOpGetNext, "", 0, kStatEndOfFile),
        Get(0, kOpGetPrevious, "", 0, 0, "B2.."),
        Get(0, kOpGetEqual, "B", 0, 0, "B1.."), Get(0, kOpGetPrevious, "", 0, 0, "A2.."),
        Get(0, kOpGetLast, "", 0, 0, "B3.."), Get(0, kOpGetGreater, "A", 0, 0, "B1.."),
        Get(0, kOpGetLess, "B", 0, 0, "A2.."), Get(0, kOpGetLessOrEqual, "B", 0, 0, "B1..")}},
      // A record whose key changes joins the end of its new value's duplicates, and the handle
      // goes with it; an update that keeps the value keeps the place.
      {"AChangedKeyJoinsTheEndOfItsDuplicates", kTwoKeys, "",
       {Ins(0, "01k1.."), Ins(0, "02k2.."), Ins(0, "03k2.."),
        Get(0, kOpGetEqual, "01", 0, 0, "01k1.."), Upd(0, "01k2.."),
        Get(0, kOpGetEqual, "k2", 1, 0, "02k2.."), Get(0, kOpGetNext, "", 1, 0, "03k2.."),
        Get(0, kOpGetNext, "", 1, 0, "01k2.."), Get(0, kOpGetNext, "", 1, kStatEndOfFile),
        Get(0, kOpGetLast, "", 1, 0, "01k2.."), Get(0, kOpGetPrevious, "", 1, 0, "03k2.."),
        Upd(0, "03k2!!", 0, 1), Get(0, kOpGetEqual, "k2", 1, 0, "02k2.."),
        Get(0, kOpGetNext, "", 1, 0, "03k2!!"), Get(0, kOpGetNext, "", 1, 0, "01k2.."),
        Get(0, kOpGetEqual, "02", 0, 0, "02k2.."), Upd(0, "02k1.."), Upd(0, "02k2.."),
        Get(0, kOpGetEqual, "k2", 1, 0, "03k2!!"), Get(0, kOpGetNext, "", 1, 0, "01k2.."),
        Get(0, kOpGetNext, "", 1, 0, "02k2.."),
        Get(0, kOpGetEqual, "k2", 1, 0, "03k2!!"), Upd(0, "03k3!!", 0, 1),
        Get(0, kOpGetNext, "", 1, kStatEndOfFile), Get(0, kOpGetPrevious, "", 1, 0, "02k2.."),
        Get(0, kOpGetLessOrEqual, "k2", 1, 0, "01k2.."), Get(0, kOpGetLess, "k3", 1, 0, "02k2..")}},
      {"EachKeyWhoseValueChangedAndNoOther", kDupDup, "",
       {Ins(0, "k1m1.1"), Ins(0, "k2m1.2"), Ins(0, "k2m1.3"), Ins(0, "k9m9.4"),
        Get(0, kOpGetEqual, "k1", 0, 0, "k1m1.1"), Upd(0, "k2m1.1"),
        Get(0, kOpGetEqual, "k2", 0, 0, "k2m1.2"), Get(0, kOpGetNext, "", 0, 0, "k2m1.3"),
        Get(0, kOpGetNext, "", 0, 0, "k2m1.1"),
        Get(0, kOpGetEqual, "m1", 1, 0, "k2m1.1"), Get(0, kOpGetNext, "", 1, 0, "k2m1.2"),
        Get(0, kOpGetNext, "", 1, 0, "k2m1.3"),
        Get(0, kOpGetEqual, "k2", 0, 0, "k2m1.2"), Upd(0, "k9m9.2"),
        Get(0, kOpGetEqual, "k9", 0, 0, "k9m9.4"), Get(0, kOpGetNext, "", 0, 0, "k9m9.2"),
        Get(0, kOpGetEqual, "m9", 1, 0, "k9m9.4"), Get(0, kOpGetNext, "", 1, 0, "k9m9.2"),
        Get(0, kOpGetEqual, "m1", 1, 0, "k2m1.1"), Get(0, kOpGetNext, "", 1, 0, "k2m1.3"),
        {0, kOpGetDirect, Pos(2) + "....", "", 1, -1, 0, "k9m9.2", "m9"},
        Get(0, kOpGetPrevious, "", 1, 0, "k9m9.4"), Get(0, kOpGetNext, "", 1, 0, "k9m9.2"),
        Get(0, kOpGetNext, "", 1, kStatEndOfFile)}},
      {"NextAfterDeleteIsTheFollower", kDupSpec, "",
       {Ins(0, "A1.."), Ins(0, "B1.."), Ins(0, "B2.."), Ins(0, "C1.."),
        Get(0, kOpGetEqual, "B", 0, 0, "B1.."), Del(0), Get(0, kOpGetNext, "", 0, 0, "B2.."),
        Del(0), Get(0, kOpGetPrevious, "", 0, 0, "A1.."),
        Get(0, kOpGetNext, "", 0, 0, "C1.."), Del(0),
        {0, kOpGetPosition, "", "", 0, 4, kStatInvalidPositioning, "", ""},
        Del(0, kStatInvalidPositioning), Get(0, kOpGetNext, "", 0, kStatEndOfFile),
        Get(0, kOpGetFirst, "", 0, 0, "A1.."), Get(0, kOpGetNext, "", 0, kStatEndOfFile)}},
      {"KeyOnlyReadsPositionWithoutData", kUniqSpec, "",
       {Ins(0, "Axxx"), Ins(0, "Byyy"), Ins(0, "Czzz"),
        {0, kOpGetFirst + kKeyOnly, "", "?", 0, -1, 0, "", "A"},
        {0, kOpGetNext + kKeyOnly, "", "?", 0, -1, 0, "", "B"},
        {0, kOpGetGreaterOrEqual + kKeyOnly, "", "C", 0, -1, 0, "", "C"},
        {0, kOpGetPosition, "", "", 0, 4, 0, Pos(3), ""},
        Get(0, kOpGetPrevious, "", 0, 0, "Byyy", "B"),
        {0, kOpGetDirect + kKeyOnly, Pos(1), "", 0, -1, kStatInvalidOp, "", ""}}},
      {"ShortBufferGivesWhatFitsAndPositions", kVarSpec, "",
       {Ins(0, "AA" + std::string(28, 'a')), Ins(0, "BB" + std::string(10, 'b')), Ins(0, "CC.."),
        Get(0, kOpGetEqual, "AA", 0, kStatBufferLength, "AA" + std::string(14, 'a'), "AA", 16),
        {0, kOpGetPosition, "", "", 0, 4, 0, Pos(1), ""},
        Get(0, kOpGetNext, "", 0, 0, "BB" + std::string(10, 'b'), "BB", 40),
        {0, kOpGetDirect, Pos(1) + std::string(36, '\0'), "", 0, -1, 0, "AA" + std::string(28, 'a'), "AA"},
        Get(0, kOpGetLast, "", 0, 0, "CC..", "CC"),
        Ins(0, "D", kStatBufferLength)}},
      {"IntegerSegmentsInNumericOrder", kIntSpec, "",
       {Ins(0, I32(300) + "c."), Ins(0, I32(-5) + "a."), Ins(0, I32(70000) + "d."), Ins(0, I32(3) + "b."),
        Get(0, kOpGetFirst, "", 0, 0, I32(-5) + "a."), Get(0, kOpGetNext, "", 0, 0, I32(3) + "b."),
        Get(0, kOpGetLast, "", 0, 0, I32(70000) + "d.", I32(70000)),
        Get(0, kOpGetGreaterOrEqual, I32(0), 0, 0, I32(3) + "b."),
        Get(0, kOpGetGreater, I32(3), 0, 0, I32(300) + "c."),
        Get(0, kOpGetLess, I32(3), 0, 0, I32(-5) + "a."),
        Get(0, kOpGetLessOrEqual, I32(299), 0, 0, I32(3) + "b."),
        Get(0, kOpGetEqual, I32(4), 0, kStatKeyNotFound),
        Get(0, kOpGetGreater, I32(70000), 0, kStatEndOfFile),
        Get(0, kOpGetLess, I32(-5), 0, kStatEndOfFile)}},
      {"StringSegmentsCompareUnsigned", kUniqSpec, "",
       {Ins(0, "\x80..."), Ins(0, "z..."), Ins(0, "\x01..."),
        Get(0, kOpGetFirst, "", 0, 0, "\x01..."), Get(0, kOpGetNext, "", 0, 0, "z..."),
        Get(0, kOpGetNext, "", 0, 0, "\x80...")}},
      {"UnsignedAndDescendingSegments", kUnsDescSpec, "",
       {Ins(0, Le(255, 2) + "a."), Ins(0, Le(256, 2) + "c."), Ins(0, Le(1, 2) + "b."),
        Get(0, kOpGetFirst, "", 0, 0, Le(1, 2) + "b."), Get(0, kOpGetNext, "", 0, 0, Le(255, 2) + "a."),
        Get(0, kOpGetNext, "", 0, 0, Le(256, 2) + "c."), Get(0, kOpGetFirst, "", 1, 0, Le(256, 2) + "c."),
        Get(0, kOpGetNext, "", 1, 0, Le(1, 2) + "b."), Get(0, kOpGetNext, "", 1, 0, Le(255, 2) + "a."),
        Get(0, kOpGetGreater, "b", 1, 0, Le(255, 2) + "a.")}},
      {"SegmentsJoinInOrder", kSegSpec, "",
       {Ins(0, "AB" + Le(2, 2) + ".."), Ins(0, "AA" + Le(-1, 2) + ".."), Ins(0, "AB" + Le(-3, 2) + ".."),
        Get(0, kOpGetFirst, "", 0, 0, "AA" + Le(-1, 2) + ".."),
        Get(0, kOpGetNext, "", 0, 0, "AB" + Le(-3, 2) + ".."),
        Get(0, kOpGetNext, "", 0, 0, "AB" + Le(2, 2) + ".."),
        Get(0, kOpGetEqual, "AB" + Le(-3, 2), 0, 0, "AB" + Le(-3, 2) + "..")}},
      {"UniqueAndModifiableKeys", kTwoKeys, "",
       {Ins(0, "K1x1.."), Ins(0, "K2x1.."), Ins(0, "K1y1..", kStatDuplicateKey),
        Get(0, kOpGetEqual, "K2", 0, 0, "K2x1.."), Upd(0, "K2x2.."),
        Upd(0, "K3x2..", kStatNotModifiable), Get(0, kOpGetEqual, "x2", 1, 0, "K2x2.."),
        Get(0, kOpGetEqual, "K1", 0, 0, "K1x1.."), Get(0, kOpGetEqual, "K9", 7, kStatInvalidKeyNumber),
        Get(0, kOpGetNext, "", 1, kStatDifferentKeyNumber)}},
      {"UpdateToATakenUniqueKey", kModUnique, "",
       {Ins(0, "A..."), Ins(0, "B..."), Get(0, kOpGetEqual, "B", 0, 0, "B..."), Upd(0, "A..!", kStatDuplicateKey),
        Upd(0, "C..!"), Get(0, kOpGetEqual, "B", 0, kStatKeyNotFound), Get(0, kOpGetLast, "", 0, 0, "C..!")}},
      {"GetDirectPlacesUnderTheKeyGiven", kTwoKeys, "",
       {Ins(0, "01dd.."), Ins(0, "02aa.."), Ins(0, "03dd.."), Ins(0, "04dd.."), Ins(0, "05bb.."),
        Get(0, kOpGetEqual, "03", 0, 0, "03dd.."), {0, kOpGetPosition, "", "", 0, 4, 0, Pos(3), ""},
        Get(0, kOpGetFirst, "", 0, 0, "01dd.."),
        {0, kOpGetDirect, Pos(3) + "..", "", 1, -1, 0, "03dd..", "dd"},
        Get(0, kOpGetNext, "", 1, 0, "04dd.."), Get(0, kOpGetNext, "", 1, kStatEndOfFile),
        {0, kOpGetDirect, Pos(3) + "..", "", 1, -1, 0, "03dd..", ""},
        Get(0, kOpGetPrevious, "", 1, 0, "01dd.."), Get(0, kOpGetPrevious, "", 1, 0, "05bb.."),
        {0, kOpGetDirect, Pos(9) + "..", "", 1, -1, kStatInvalidAddress, "", ""}}},
      {"PositionsAreNeverReused", kUniqSpec, "",
       {Ins(0, "A..."), Ins(0, "B..."), Get(0, kOpGetLast, "", 0, 0, "B..."), Del(0), Ins(0, "C..."),
        {0, kOpGetPosition, "", "", 0, 4, 0, Pos(3), ""},
        {0, kOpGetDirect, Pos(2), "", 0, -1, kStatInvalidAddress, "", ""}}},
      {"AutoIncrementFillsZeroKeys", kAutoSpec, "",
       {Ins(0, I32(0) + "aaaa"), Ins(0, I32(10) + "bbbb"), Ins(0, I32(0) + "cccc"),
        Get(0, kOpGetLast, "", 0, 0, I32(11) + "cccc"), Get(0, kOpGetFirst, "", 0, 0, I32(1) + "aaaa")}},
      {"CreateAndStatLayouts", kDupSpec, kTwoKeys,
       {Ins(0, "A1.."), Ins(0, "A2.."), Ins(0, "B1.."),
        {0, kOpStat, "", "", 0, 80, 0, StatOf(kDupSpec, 3, {2}, {1}), ""},
        {0, kOpStat, "", "", 0, 20, kStatBufferLength, StatOf(kDupSpec, 3, {2}, {1}).substr(0, 20), ""},
        {1, kOpStat, "", "", 0, 80, 0, StatOf(kTwoKeys, 0, {0, 0}, {1, 1}), ""},
        {1, kOpCreate, kTwoKeys, "", -1, -1, kStatFileExists, "", ""},
        {0, kOpCreate, Spec(4, {Key({{1, 5}})}), "", 0, -1, kStatKeyPosition, "", ""},
        {0, kOpCreate, Spec(0, {Key({{1, 1}})}), "", 0, -1, kStatRecordLength, "", ""},
        {0, kOpCreate, Spec(4, {Key({{1, 0}})}), "", 0, -1, kStatKeyLength, "", ""},
        {0, kOpCreate, KeysClaimed(Spec(4, {Key({{1, 1}})}), 2), "", 0, -1, kStatBufferLength, "", ""}}},
      {"TransactionsCommitInAllAbortInAll", kUniqSpec, kUniqSpec,
       {Txn(kOpEndTransaction, kStatNoTransaction), Txn(kOpBeginTransaction),
        Txn(kOpBeginTransaction, kStatTransactionActive), Ins(0, "A..."), Ins(1, "X..."),
        Txn(kOpAbortTransaction), Get(0, kOpGetFirst, "", 0, kStatEndOfFile),
        Get(1, kOpGetFirst, "", 0, kStatEndOfFile), Txn(kOpBeginTransaction), Ins(0, "B..."),
        Ins(1, "Y..."), Get(0, kOpGetFirst, "", 0, 0, "B..."), Txn(kOpEndTransaction),
        Get(0, kOpGetFirst, "", 0, 0, "B..."), Get(1, kOpGetFirst, "", 0, 0, "Y..."),
        Txn(kOpBeginTransaction), Get(0, kOpGetFirst, "", 0, 0, "B..."), Del(0), Upd(1, "Y..!"),
        Txn(kOpAbortTransaction), Get(0, kOpGetFirst, "", 0, 0, "B..."),
        Get(1, kOpGetFirst, "", 0, 0, "Y..."), Txn(kOpAbortTransaction, kStatNoTransaction)}},
      {"FixedLengthRecords", kUniqSpec, "",
       {Ins(0, "A..", kStatBufferLength), Ins(0, "A...extra"), Get(0, kOpGetEqual, "A", 0, 0, "A...", "A"),
        Upd(0, "A.", kStatBufferLength), Get(0, kOpGetEqual, "A", 0, kStatBufferLength, "A.", "A", 2)}},
  };
}

// The fixture is empty because it only carries the parameter; files and handles are made inside
// the test.
class RecMgrOps : public ::testing::TestWithParam<Case> {};

TEST_P(RecMgrOps, Sequence) {
  const Case& c = GetParam();
  testenv::TempDrives drives;
  std::filesystem::create_directories(drives.f() + "/DATA");
  // The record manager keeps its state for the whole process, so it is cleared before and after
  // the sequence. Otherwise an open transaction or connection could reach into the next case.
  ResetRecMgrState();
  const std::string names[2] = {"F:\\DATA\\ONE.BTV", "F:\\DATA\\TWO.BTV"};
  File files[2];
  ASSERT_EQ(Create(names[0], c.spec0), 0);
  ASSERT_EQ(files[0].Open(names[0]), 0);
  // An empty second specification means that the sequence uses one file, and the handle files[1]
  // is then left closed.
  if (!c.spec1.empty()) {
    ASSERT_EQ(Create(names[1], c.spec1), 0);
    ASSERT_EQ(files[1].Open(names[1]), 0);
  }
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    // The steps are built by helpers and have no source line of their own, so a failure is located
    // by the index and operation given here.
    SCOPED_TRACE("step " + std::to_string(i) + " op " + std::to_string(s.op));
    int st;
    std::string data = s.in, key = s.key;
    // This test must come first: with file -1 the branches below would index names and files out
    // of range.
    if (s.file < 0) {
      st = TxnOp(s.op);
    } else if (s.op == kOpCreate) {
      // For a create, in is the create buffer and the key number is the mode: -1 refuses to
      // replace an existing file. It goes by name and not through the handle.
      st = Create(names[s.file], s.in, s.keyNum);
    } else {
      if (s.buf >= 0) data.assign(s.buf, '\0');
      // The call changes data and key in place, which is why both are copies and the table stays
      // constant.
      st = files[s.file].Call(s.op, data, key, s.keyNum);
    }
    // A wrong status ends the case at once, since the position would be off and later mismatches
    // would only mislead.
    ASSERT_EQ(st, s.status);
    // The buffer length status is included because a short read still delivers the part that fits.
    if ((st == 0 || st == kStatBufferLength) && !s.out.empty()) {
      EXPECT_EQ(data, s.out);
    }
    if (st == 0 && !s.outKey.empty()) {
      EXPECT_EQ(key.substr(0, s.outKey.size()), s.outKey);
    }
  }
  EXPECT_EQ(files[0].Close(), 0);
  if (!c.spec1.empty()) {
    EXPECT_EQ(files[1].Close(), 0);
  }
  // Nothing stays beside the files.
  std::set<std::string> left;
  // Whole sets are compared, so a missing file fails as well as an extra one, such as a journal
  // left by SQLite.
  for (auto& e : std::filesystem::directory_iterator(drives.f() + "/DATA")) left.insert(e.path().filename());
  std::set<std::string> want = {"ONE.BTV"};
  if (!c.spec1.empty()) want.insert("TWO.BTV");
  EXPECT_EQ(left, want);
  ResetRecMgrState();
}

// The name of a case becomes part of the test name. GoogleTest accepts only letters, digits and
// underscores there, and the names must differ from each other.
INSTANTIATE_TEST_SUITE_P(Table, RecMgrOps, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Opens and calls that fail before reaching a record.
TEST(RecMgrCalls, FailuresBeforeAnyRecord) {
  testenv::TempDrives drives;
  ResetRecMgrState();
  testenv::WriteFile(drives.c() + "/PLAIN.TXT", "not a record-manager file");
  File f;
  EXPECT_EQ(f.Open("C:\\MISSING.BTV"), kStatFileNotFound);
  EXPECT_EQ(f.Open("C:\\NODIR\\MISSING.BTV"), kStatFileNotFound);
  EXPECT_EQ(f.Open("C:\\PLAIN.TXT"), kStatNotRecMgrFile);
  EXPECT_EQ(f.Open(""), kStatInvalidFileName);
  std::string data(10, '\0'), key;
  // The failed opens above must not leave the handle half open: both a read and a close still
  // answer that it is not open.
  EXPECT_EQ(f.Call(kOpGetFirst, data, key, 0), kStatNotOpen);
  EXPECT_EQ(f.Close(), kStatNotOpen);
  // The name ends at a blank or a zero byte; case and 8.3 form do not matter.
  ASSERT_EQ(Create("C:\\Data.btv", kUniqSpec), 0);
  // The name was created as Data.btv. The blank ends it here, so the bytes behind it are not taken
  // as part of the name.
  EXPECT_EQ(f.Open("c:\\DATA.BTV \x01junk"), 0);
  // A new file has no first record, so end of file is the answer that shows the open has worked.
  EXPECT_EQ(f.Call(kOpGetFirst, data, key, 0), kStatEndOfFile);
  EXPECT_EQ(f.Close(), 0);
  // Writes through a read-only open are refused.
  ASSERT_EQ(f.Open("C:\\DATA.BTV", kModeReadOnly), 0);
  // The open itself succeeds; only the change is turned down, and the handle can be closed
  // normally.
  EXPECT_EQ(f.Insert("A..."), kStatAccessDenied);
  EXPECT_EQ(f.Close(), 0);
  ResetRecMgrState();
}

// A create without the no-replace key number replaces the file and its records.
TEST(RecMgrCalls, CreateReplacesUnlessToldNot) {
  testenv::TempDrives drives;
  ResetRecMgrState();
  ASSERT_EQ(Create("C:\\R.BTV", kUniqSpec), 0);
  File f;
  ASSERT_EQ(f.Open("C:\\R.BTV"), 0);
  ASSERT_EQ(f.Insert("A..."), 0);
  ASSERT_EQ(f.Close(), 0);
  // Key number -1 refuses because the file exists. The read that follows finds a record, so the
  // refusal has not emptied the file.
  EXPECT_EQ(Create("C:\\R.BTV", kUniqSpec, -1), kStatFileExists);
  ASSERT_EQ(f.Open("C:\\R.BTV"), 0);
  std::string data(4, '\0'), key;
  EXPECT_EQ(f.Call(kOpGetFirst, data, key, 0), 0);
  ASSERT_EQ(f.Close(), 0);
  // With key number 0 the same call succeeds, and the first read then gives end of file because
  // the old record is gone.
  EXPECT_EQ(Create("C:\\R.BTV", kUniqSpec, 0), 0);
  ASSERT_EQ(f.Open("C:\\R.BTV"), 0);
  EXPECT_EQ(f.Call(kOpGetFirst, data, key, 0), kStatEndOfFile);
  ASSERT_EQ(f.Close(), 0);
  ResetRecMgrState();
}

// More files than one connection holds: outside transactions they take turns.
TEST(RecMgrCalls, TwentyFilesOpenAtOnce) {
  testenv::TempDrives drives;
  ResetRecMgrState();
  // The vector gets its full size at once, so the handles are never moved while they are open.
  std::vector<File> files(20);
  for (int i = 0; i < 20; ++i) {
    std::string name = "C:\\F" + std::to_string(i) + ".BTV";
    ASSERT_EQ(Create(name, kUniqSpec), 0);
    ASSERT_EQ(files[i].Open(name), 0);
  }
  // The second round comes back to files whose place was given to others in the first. Each file
  // ends up with an A and a B record.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 20; ++i) {
      ASSERT_EQ(files[i].Insert(std::string(1, static_cast<char>('A' + round)) + "..."), 0) << i;
    }
  }
  // A transaction takes in as many of them as one connection holds.
  ASSERT_EQ(TxnOp(kOpBeginTransaction), 0);
  int refused = 0;
  for (int i = 0; i < 20; ++i) {
    // The status is kept because two answers are right here: the file is part of the transaction,
    // or there is no room left for it. Anything else is a failure.
    int st = files[i].Insert("C...");
    if (st == kStatTooManyTxnFiles) {
      ++refused;
    } else {
      ASSERT_EQ(st, 0);
    }
  }
  // Twenty files less the ten that fit into the transaction.
  EXPECT_EQ(refused, 10);
  ASSERT_EQ(TxnOp(kOpAbortTransaction), 0);
  for (int i = 0; i < 20; ++i) {
    std::string data(4, '\0'), key;
    // The abort takes back the C records that were accepted, so the last record is B in the files
    // that took part and in those that were refused.
    ASSERT_EQ(files[i].Call(kOpGetLast, data, key, 0), 0);
    EXPECT_EQ(data, "B...");
    EXPECT_EQ(files[i].Close(), 0);
  }
  ResetRecMgrState();
}

// Two handles on one file: locks are the handle's, and a refused change holds none.
TEST(RecMgrCalls, LocksBelongToTheirHandle) {
  testenv::TempDrives drives;
  ResetRecMgrState();
  ASSERT_EQ(Create("C:\\L.BTV", kUniqSpec), 0);
  // Two handles in the same process behave towards each other like two users.
  File a, b;
  ASSERT_EQ(a.Open("C:\\L.BTV"), 0);
  ASSERT_EQ(b.Open("C:\\L.BTV"), 0);
  ASSERT_EQ(a.Insert("A..."), 0);
  ASSERT_EQ(a.Insert("B..."), 0);
  std::string data, key = "A";
  // An unlocked read, then a change refused for its unmodifiable key: no lock stays behind.
  ASSERT_EQ(a.Call(kOpGetEqual, data, key, 0, 4), 0);
  // Z would change the first byte, which is the unique key and may not be modified.
  std::string rec = "Z...";
  ASSERT_EQ(a.Call(kOpUpdate, rec, key, 0), kStatNotModifiable);
  key = "A";
  // This lock is granted only if neither the read nor the refused update of a has left one on the
  // record. From here on b holds record A.
  ASSERT_EQ(b.Call(kOpGetEqual + kNoWaitLock, data, key, 0, 4), 0);
  // Held by b: a can neither lock nor change it, and a wait would never end, so it is 84 too.
  key = "A";
  EXPECT_EQ(a.Call(kOpGetEqual + kNoWaitLock, data, key, 0, 4), kStatRecordLocked);
  EXPECT_EQ(a.Call(kOpGetEqual + kWaitLock, data, key, 0, 4), kStatRecordLocked);
  // Reading without a lock is allowed while b holds the record. It also gives a a current record,
  // without which the update and delete below would have nothing to act on.
  ASSERT_EQ(a.Call(kOpGetEqual, data, key, 0, 4), 0);
  rec = "A..!";
  EXPECT_EQ(a.Call(kOpUpdate, rec, key, 0), kStatRecordLocked);
  EXPECT_EQ(a.Call(kOpDelete, rec, key, 0), kStatRecordLocked);
  // b's next locked read moves its lock; the first record is free again.
  key = "B";
  // With this kind of lock a handle holds one record at a time, so locking B gives up A.
  ASSERT_EQ(b.Call(kOpGetEqual + kWaitLock, data, key, 0, 4), 0);
  key = "A";
  ASSERT_EQ(a.Call(kOpGetEqual, data, key, 0, 4), 0);
  // The record still holds "A..!", which keeps the key, so with the lock gone nothing stands
  // against the update.
  EXPECT_EQ(a.Call(kOpUpdate, rec, key, 0), 0);
  // An unlock frees the second; a close would have too.
  key = "B";
  EXPECT_EQ(a.Call(kOpGetEqual + kNoWaitLock, data, key, 0, 4), kStatRecordLocked);
  std::string none;
  ASSERT_EQ(b.Call(kOpUnlock, none, key, -1), 0);
  // The same call was refused before the unlock, so it is the unlock that makes the difference.
  EXPECT_EQ(a.Call(kOpGetEqual + kNoWaitLock, data, key, 0, 4), 0);
  EXPECT_EQ(a.Close(), 0);
  EXPECT_EQ(b.Close(), 0);
  ResetRecMgrState();
}

// A file made before duplicates kept a sequence of their own is taken over on its first open:
// its duplicates keep their order, and a changed key joins the end from then on.
TEST(RecMgrCalls, FileOfTheEarlierLayoutIsTakenOver) {
  testenv::TempDrives drives;
  ResetRecMgrState();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((drives.c() + "/OLD.BTV").c_str(), &db), SQLITE_OK);
  // The table is built by hand with a key column but no column for the order of duplicates. The
  // rows get positions 1 to 3, and the walk below reads them as B1, A1 and B2 in that order of
  // insertion.
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA application_id=1263682125;"
                         "CREATE TABLE meta(spec BLOB NOT NULL);"
                         "CREATE TABLE rec(pos INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL, k0 BLOB NOT NULL);"
                         "CREATE INDEX rec_k0 ON rec(k0);"
                         "INSERT INTO rec(data,k0) VALUES(X'42312E2E',X'42'),(X'41312E2E',X'41'),(X'42322E2E',X'42');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The key is modifiable so that the update further down may move a record from A to B.
  const std::string spec = Spec(4, {Key({{1, 1}}, kKeyDuplicates | kKeyModifiable)});
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO meta(spec) VALUES(?1)", -1, &st, nullptr), SQLITE_OK);
  // SQLITE_STATIC makes SQLite use the bytes without copying them, so spec has to stay alive and
  // unchanged until the statement has run.
  sqlite3_bind_blob(st, 1, spec.data(), static_cast<int>(spec.size()), SQLITE_STATIC);
  ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
  // The statement goes first: sqlite3_close refuses to close a connection that still has one, and
  // the file would stay open beside the record manager.
  sqlite3_finalize(st);
  sqlite3_close(db);

  File f;
  ASSERT_EQ(f.Open("C:\\OLD.BTV"), 0);
  // Reads from the first record with the key to the end of the file and joins what it finds. It
  // does not stop at the end of the value, so a walk from A goes on through the B records. The key
  // is a copy because the calls write to it.
  auto walk = [&](std::string key) {
    std::string data(4, '\0'), seen;
    int st = f.Call(kOpGetEqual, data, key, 0);
    while (st == 0) {
      seen += data + " ";
      st = f.Call(kOpGetNext, data, key, 0);
    }
    return seen;
  };
  EXPECT_EQ(walk("A"), "A1.. B1.. B2.. ");
  std::string data(4, '\0'), key = "A";
  ASSERT_EQ(f.Call(kOpGetEqual, data, key, 0), 0);
  // A1 becomes B3 and has to move behind B2. It keeps position 2 while B2 has position 3, so
  // sorting duplicates by position would put it between B1 and B2.
  std::string rec = "B3..";
  ASSERT_EQ(f.Call(kOpUpdate, rec, key, 0), 0);
  // A new record takes its place behind the one that moved, which shows that inserts and changed
  // keys draw on the same sequence.
  ASSERT_EQ(f.Insert("B4.."), 0);
  EXPECT_EQ(walk("B"), "B1.. B2.. B3.. B4.. ");
  EXPECT_EQ(f.Close(), 0);
  ResetRecMgrState();
}

// A file made when such flags and types were still taken in keeps its records within reach.
TEST(RecMgrCalls, FileMadeWithAFlagNowRefusedStillOpens) {
  testenv::TempDrives drives;
  ResetRecMgrState();
  ASSERT_EQ(Create("C:\\NOCASE.BTV", kUniqSpec), 0);
  File f;
  ASSERT_EQ(f.Open("C:\\NOCASE.BTV"), 0);
  ASSERT_EQ(f.Insert("A..."), 0);
  ASSERT_EQ(f.Close(), 0);
  // The record manager lets go of the file before SQLite writes to it directly, so the next open
  // has to read the specification anew.
  ResetRecMgrState();
  std::string spec = kUniqSpec;
  // Offset 16 skips the file block, and 4 is the place of the flags within the segment. Creating a
  // file with this flag is refused, so it has to be put into the stored specification afterwards.
  PutU16(spec, 16 + 4, 1024);  // case-insensitive
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((drives.c() + "/NOCASE.BTV").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE meta SET spec=?1", -1, &st, nullptr), SQLITE_OK);
  sqlite3_bind_blob(st, 1, spec.data(), static_cast<int>(spec.size()), SQLITE_STATIC);
  ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  sqlite3_close(db);
  // The check that refuses the flag belongs to create; an open accepts the stored specification,
  // and the record is still delivered.
  ASSERT_EQ(f.Open("C:\\NOCASE.BTV"), 0);
  std::string data(4, '\0'), key;
  EXPECT_EQ(f.Call(kOpGetFirst, data, key, 0), 0);
  EXPECT_EQ(data, "A...");
  EXPECT_EQ(f.Close(), 0);
  ResetRecMgrState();
}

// A file another writer holds busy when a transaction takes its files in: the call answers 85
// (to be made again) instead of leaving the file out of the transaction.
TEST(RecMgrCalls, AFileBusyWhenATransactionBeginsIsWaitedFor) {
  testenv::TempDrives drives;
  ResetRecMgrState();
  ASSERT_EQ(Create("C:\\X.BTV", kUniqSpec), 0);
  ASSERT_EQ(Create("C:\\Y.BTV", kUniqSpec), 0);
  File x, y;
  ASSERT_EQ(x.Open("C:\\X.BTV"), 0);
  ASSERT_EQ(y.Open("C:\\Y.BTV"), 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((drives.c() + "/X.BTV").c_str(), &other), SQLITE_OK);
  // A second connection outside the record manager takes the exclusive lock on X, as another
  // program would.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Beginning succeeds although X is locked: the files are taken in by the first call that
  // follows.
  ASSERT_EQ(TxnOp(kOpBeginTransaction), 0);
  // The call is for Y, but it answers for X, because the open files are taken in together. Nothing
  // is inserted.
  EXPECT_EQ(y.Insert("Y..."), kStatFileLocked);
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // The transaction is still active, so the same call can simply be made again once the other
  // writer is done.
  EXPECT_EQ(y.Insert("Y..."), 0);
  EXPECT_EQ(x.Insert("X..."), 0);
  EXPECT_EQ(TxnOp(kOpEndTransaction), 0);
  std::string data(4, '\0'), key;
  // A record in both files shows that both were part of what was committed.
  EXPECT_EQ(x.Call(kOpGetFirst, data, key, 0), 0);
  EXPECT_EQ(y.Call(kOpGetFirst, data, key, 0), 0);
  EXPECT_EQ(x.Close(), 0);
  EXPECT_EQ(y.Close(), 0);
  ResetRecMgrState();
}

// Every key type and flag is either kept (the file is made and orders by it) or refused at
// create, never taken as plain bytes. The buffers the system's own creations build are kept.
TEST(RecMgrCalls, KeyTypesAndFlagsAreKeptOrRefused) {
  struct Row {
    const char* what;
    std::string spec;
    int status;
  };
  // Both helpers put a 4-byte key at the start of an 8-byte record, so a row differs from its
  // neighbours only in the type or the flag.
  auto typed = [](int type) { return Spec(8, {Key({{1, 4, 0, type}})}); };
  auto flagged = [](int flags) { return Spec(8, {Key({{1, 4, flags}})}); };
  std::vector<Row> rows = {
      {"string", typed(kTypeString), 0},
      {"integer", typed(kTypeInteger), 0},
      {"float", typed(2), kStatInvalidKeyType},
      {"date", typed(3), kStatInvalidKeyType},
      {"time", typed(4), kStatInvalidKeyType},
      {"decimal", typed(5), kStatInvalidKeyType},
      {"money", typed(6), kStatInvalidKeyType},
      {"logical", typed(7), kStatInvalidKeyType},
      {"numeric", typed(8), kStatInvalidKeyType},
      {"bfloat", typed(9), kStatInvalidKeyType},
      {"length-prefixed string", typed(10), kStatInvalidKeyType},
      {"zero-terminated string", typed(11), kStatInvalidKeyType},
      {"type 12", typed(12), kStatInvalidKeyType},
      {"type 13", typed(13), kStatInvalidKeyType},
      {"unsigned binary", typed(kTypeUnsigned), 0},
      {"auto-increment", typed(kTypeAutoInc), 0},
      {"type 16", typed(16), kStatInvalidKeyType},
      {"type 255", typed(255), kStatInvalidKeyType},
      {"extended flag with the string type", Spec(8, {Key({{1, 4, kKeyExtended, kTypeString}})}), 0},
      {"duplicates", flagged(kKeyDuplicates), 0},
      {"modifiable", flagged(kKeyModifiable), 0},
      {"binary", flagged(kKeyBinary), 0},
      {"null key", flagged(8), kStatInvalidKeyFlags},
      {"segmented", Spec(8, {Key({{1, 2}, {5, 2}})}), 0},
      {"alternate collating sequence", flagged(32), kStatInvalidKeyFlags},
      {"descending", flagged(kKeyDescending), 0},
      {"supplemental", flagged(128), kStatInvalidKeyFlags},
      {"manual key", flagged(512), kStatInvalidKeyFlags},
      {"case-insensitive", flagged(1024), kStatInvalidKeyFlags},
      {"flag 2048", flagged(2048), kStatInvalidKeyFlags},
      {"flag 32768", flagged(32768), kStatInvalidKeyFlags},
      {"refused flag on a later segment", Spec(8, {Key({{1, 2}, {5, 2, 1024}})}), kStatInvalidKeyFlags},
      {"refused type on a later key", Spec(8, {Key({{1, 2}}), Key({{5, 4, 0, 2}})}), kStatInvalidKeyType},
      // As the system builds them: data compression and variable-length file flags, an
      // integer entry number, a modifiable code, an auto-increment key appended as key 1.
      {"system: integer key, file flags 8", Spec(102, {Key({{13, 2, 0, kTypeInteger}})}, 8), 0},
      {"system: modifiable code, variable", Spec(102, {Key({{1, 14}}, kKeyModifiable)}, 8 | kFileVariable), 0},
      {"system: appended auto-increment",
       Spec(10, {Key({{5, 4}}, kKeyDuplicates), Key({{1, 4, 0, kTypeAutoInc}})}, 8), 0},
  };
  testenv::TempDrives drives;
  ResetRecMgrState();
  // A refused create leaves the file of its name as it was.
  ASSERT_EQ(Create("C:\\KEEP.BTV", kUniqSpec), 0);
  // This handle stays open through the loop, so the refused creates are aimed at a file in use.
  File keep;
  ASSERT_EQ(keep.Open("C:\\KEEP.BTV"), 0);
  ASSERT_EQ(keep.Insert("A..."), 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.status != 0) {
      // Without the no-replace key number a valid create would replace the file, so the record
      // read next shows that the specification is checked before anything is touched.
      EXPECT_EQ(Create("C:\\KEEP.BTV", r.spec), r.status);
      std::string data(4, '\0'), key;
      EXPECT_EQ(keep.Call(kOpGetFirst, data, key, 0), 0);
      continue;
    }
    // Accepted rows share one name, and each create replaces the file of the row before.
    ASSERT_EQ(Create("C:\\K.BTV", r.spec), 0);
    File f;
    ASSERT_EQ(f.Open("C:\\K.BTV"), 0);
    // The text is 4 + 98 = 102 bytes, the longest record length in the table. The first four bytes
    // are not all zero, so an auto-increment key there is kept and not filled in. The length 4 is
    // needed because the literal contains zero bytes.
    std::string rec = std::string("\x01\0\0\0", 4) + std::string(98, 'x');
    // The record length is read from the start of the create buffer, so one text serves records of
    // 8, 10 and 102 bytes.
    ASSERT_EQ(f.Insert(rec.substr(0, GetU16(r.spec, 0))), 0);
    std::string data(200, '\0'), key;
    EXPECT_EQ(f.Call(kOpGetFirst, data, key, 0), 0);
    EXPECT_EQ(f.Close(), 0);
  }
  EXPECT_EQ(keep.Close(), 0);
  ResetRecMgrState();
}

// Long runs of get next and get previous, as they are read ahead: every record in key order
// and back, across direction changes, repositioning, key-only and short-buffer reads, and
// changes made between two calls through the same or another handle.
TEST(RecMgrCalls, LongWalksSeeEveryRecordAndEveryChange) {
  testenv::TempDrives drives;
  ResetRecMgrState();
  // Key 0: a unique number (6 digits); key 1: one byte with duplicates, i % 7.
  const std::string spec = Spec(10, {Key({{1, 6}}), Key({{7, 1}}, kKeyDuplicates | kKeyModifiable)});
  ASSERT_EQ(Create("C:\\W.BTV", spec), 0);
  File a, b;
  ASSERT_EQ(a.Open("C:\\W.BTV"), 0);
  ASSERT_EQ(b.Open("C:\\W.BTV"), 0);
  // Builds the 10-byte record for a number. For 254 that is "0002542...", since 254 % 7 is 2. The
  // tail lets an update change the record without changing either key.
  auto rec = [](int i, char tail = '.') {
    char num[16];
    std::snprintf(num, sizeof num, "%06d", i);
    return std::string(num) + static_cast<char>('0' + i % 7) + tail + tail + tail;
  };
  constexpr int kCount = 700;
  ASSERT_EQ(TxnOp(kOpBeginTransaction), 0);
  // Only even numbers from 0 to 1398 are used, which leaves the odd ones free for inserts between
  // two neighbours. They are written through b and read through a.
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(b.Insert(rec(2 * i)), 0);
  ASSERT_EQ(TxnOp(kOpEndTransaction), 0);
  // Returns the data, or the status as text, so that one comparison covers both and a failure
  // shows which it was. A short buffer counts as data because the handle moves in that case too.
  auto call = [&](File& f, int op, int keyNum, std::string key = "", int buf = 10) {
    std::string data(buf, '\0');
    int st = f.Call(op, data, key, keyNum);
    return st == 0 || st == kStatBufferLength ? data : "status " + std::to_string(st);
  };
  // Every record both ways, by each key.
  std::vector<std::string> byKey1;
  // Builds the expected order of key 1: by the digit, and within a digit by insertion, which here
  // is also the order of the numbers.
  for (int d = 0; d < 7; ++d) {
    for (int i = 0; i < kCount; ++i) {
      if ((2 * i) % 7 == d) byKey1.push_back(rec(2 * i));
    }
  }
  for (int keyNum = 0; keyNum < 2; ++keyNum) {
    SCOPED_TRACE(keyNum);
    EXPECT_EQ(call(a, kOpGetFirst, keyNum), keyNum == 0 ? rec(0) : byKey1[0]);
    for (int i = 1; i < kCount; ++i) {
      ASSERT_EQ(call(a, kOpGetNext, keyNum), keyNum == 0 ? rec(2 * i) : byKey1[i]) << i;
    }
    EXPECT_EQ(call(a, kOpGetNext, keyNum), "status 9");
    // Asking again at the end gives the same answer and does not move the handle. The way back
    // therefore starts at the last but one record, kCount - 2.
    EXPECT_EQ(call(a, kOpGetNext, keyNum), "status 9");
    for (int i = kCount - 2; i >= 0; --i) {
      ASSERT_EQ(call(a, kOpGetPrevious, keyNum), keyNum == 0 ? rec(2 * i) : byKey1[i]) << i;
    }
    EXPECT_EQ(call(a, kOpGetPrevious, keyNum), "status 9");
  }
  // Direction changes, a repositioning read, key-only and short-buffer reads in a run.
  EXPECT_EQ(call(a, kOpGetEqual, 0, rec(200).substr(0, 6)), rec(200));
  // From 200 the walk goes up to 278, then back down to 242, so the next record after that is 244.
  // Records read ahead in one direction must not be used for the other.
  for (int i = 101; i < 140; ++i) ASSERT_EQ(call(a, kOpGetNext, 0), rec(2 * i));
  for (int i = 138; i > 120; --i) ASSERT_EQ(call(a, kOpGetPrevious, 0), rec(2 * i));
  EXPECT_EQ(call(a, kOpGetNext, 0), rec(244));
  {
    std::string key, none;
    // A read of the key alone moves the handle like any other: it goes to 246, and the next read
    // gives 248.
    ASSERT_EQ(a.Call(kOpGetNext + kKeyOnly, none, key, 0), 0);
    EXPECT_EQ(key.substr(0, 6), rec(246).substr(0, 6));
  }
  EXPECT_EQ(call(a, kOpGetNext, 0, "", 4), rec(248).substr(0, 4));
  EXPECT_EQ(call(a, kOpGetNext, 0), rec(250));
  // The position was made by key 0, so key 1 is refused; the handle stays where it is, and the
  // next read gives 252.
  EXPECT_EQ(call(a, kOpGetNext, 1), "status 7");
  EXPECT_EQ(call(a, kOpGetNext, 0), rec(252));
  // Changes between two calls: through another handle and through the handle itself.
  ASSERT_EQ(b.Insert(rec(253)), 0);
  // The new record lies directly ahead of a, between 252 and 254, where records may already have
  // been read in advance.
  EXPECT_EQ(call(a, kOpGetNext, 0), rec(253));
  EXPECT_EQ(call(b, kOpGetEqual, 0, rec(254).substr(0, 6)), rec(254));
  const std::string changed = rec(254, '!');
  std::string data = changed, key;
  ASSERT_EQ(b.Call(kOpUpdate, data, key, 0), 0);
  // The key is the same but the tail is new, so a copy read before the update would show up here.
  EXPECT_EQ(call(a, kOpGetNext, 0), changed);
  EXPECT_EQ(call(b, kOpGetEqual, 0, rec(256).substr(0, 6)), rec(256));
  ASSERT_EQ(b.Call(kOpDelete, data, key, 0), 0);
  // Record 256 has been deleted through b, so the walk goes from 254 straight to 258.
  EXPECT_EQ(call(a, kOpGetNext, 0), rec(258));
  ASSERT_EQ(a.Insert(rec(259)), 0);
  // The insert has moved a onto its own new record 259, which is why the next one is 260. The
  // steps back then pass 259, 258 and 254, with 256 gone.
  EXPECT_EQ(call(a, kOpGetNext, 0), rec(260));
  EXPECT_EQ(call(a, kOpGetPrevious, 0), rec(259));
  EXPECT_EQ(call(a, kOpGetPrevious, 0), rec(258));
  EXPECT_EQ(call(a, kOpGetPrevious, 0), changed);
  // Inside a transaction the walk reads what the transaction wrote.
  ASSERT_EQ(TxnOp(kOpBeginTransaction), 0);
  ASSERT_EQ(b.Insert(rec(255)), 0);
  // Record 255 is not committed yet and was written through b, but both handles are part of the
  // same transaction.
  EXPECT_EQ(call(a, kOpGetNext, 0), rec(255));
  ASSERT_EQ(TxnOp(kOpAbortTransaction), 0);
  // After the abort, a stands on a record that no longer exists. Its key still marks the place, so
  // previous gives 254, and next goes on to 258.
  EXPECT_EQ(call(a, kOpGetPrevious, 0), changed);
  EXPECT_EQ(call(a, kOpGetNext, 0), rec(258));
  EXPECT_EQ(a.Close(), 0);
  EXPECT_EQ(b.Close(), 0);
  ResetRecMgrState();
}

// A file created anew under the name of one a handle walks: once the handle reads through
// the name again (here after its file had to make room for others), the walk sees every
// change to the new file.
TEST(RecMgrCalls, WalkOnAFileCreatedAnewSeesItsChanges) {
  testenv::TempDrives drives;
  ResetRecMgrState();
  const std::string spec = Spec(4, {Key({{1, 2}})});
  ASSERT_EQ(Create("C:\\X.BTV", spec), 0);
  File a, b;
  ASSERT_EQ(a.Open("C:\\X.BTV"), 0);
  ASSERT_EQ(TxnOp(kOpBeginTransaction), 0);
  // The file starts with the keys 10 to 59, enough to leave many records ahead of the short walk
  // below.
  for (int i = 10; i < 60; ++i) ASSERT_EQ(a.Insert(std::to_string(i) + ".."), 0);
  ASSERT_EQ(TxnOp(kOpEndTransaction), 0);
  // Like call in the walk above, this returns the record or the status as text.
  auto next = [&] {
    std::string data(4, '\0'), key;
    int st = a.Call(kOpGetNext, data, key, 0);
    return st == 0 ? data : "status " + std::to_string(st);
  };
  std::string data(4, '\0'), key = "10";
  ASSERT_EQ(a.Call(kOpGetEqual, data, key, 0), 0);
  EXPECT_EQ(next(), "11..");
  EXPECT_EQ(next(), "12..");
  // The file is replaced while a still stands on record 12 of the old one.
  ASSERT_EQ(Create("C:\\X.BTV", spec), 0);
  ASSERT_EQ(b.Open("C:\\X.BTV"), 0);
  ASSERT_EQ(TxnOp(kOpBeginTransaction), 0);
  // The new file has only even keys and a different tail, so a record shows at once which file it
  // came from.
  for (int i = 10; i < 60; i += 2) ASSERT_EQ(b.Insert(std::to_string(i) + "!!"), 0);
  ASSERT_EQ(TxnOp(kOpEndTransaction), 0);
  // Twelve files are more than the ten one connection holds. The insert into each makes it take up
  // a place, which pushes out the file of a.
  std::vector<File> others(12);
  for (size_t i = 0; i < others.size(); ++i) {
    std::string name = "C:\\O" + std::to_string(i) + ".BTV";
    ASSERT_EQ(Create(name, spec), 0);
    ASSERT_EQ(others[i].Open(name), 0);
    ASSERT_EQ(others[i].Insert("A..."), 0);
  }
  // The old file would give "13..". The walk goes on from key 12 in the new file, where the next
  // record is 14.
  EXPECT_EQ(next(), "14!!");
  ASSERT_EQ(b.Insert("15!!"), 0);
  EXPECT_EQ(next(), "15!!");
  ASSERT_EQ(b.Insert("17!!"), 0);
  // Record 17 is inserted while a stands on 15. The walk must give 16 first and then find 17, even
  // if it had already read past that place.
  EXPECT_EQ(next(), "16!!");
  EXPECT_EQ(next(), "17!!");
  for (File& o : others) EXPECT_EQ(o.Close(), 0);
  EXPECT_EQ(a.Close(), 0);
  EXPECT_EQ(b.Close(), 0);
  ResetRecMgrState();
}

// Stop closes what the process holds; after it the record manager answers 20.
TEST(RecMgrCalls, StopThenInactive) {
  testenv::TempDrives drives;
  ResetRecMgrState();
  ASSERT_EQ(Create("C:\\S.BTV", kUniqSpec), 0);
  File f;
  ASSERT_EQ(f.Open("C:\\S.BTV"), 0);
  EXPECT_EQ(TxnOp(kOpStop), 0);
  // The first stop succeeds and the second finds nothing left to stop. Opening a file is refused
  // in the same state.
  EXPECT_EQ(TxnOp(kOpStop), kStatInactive);
  EXPECT_EQ(f.Open("C:\\S.BTV"), kStatInactive);
  ResetRecMgrState();
  // The reset makes the record manager usable again. The same handle can be opened without a close
  // before it, because the stop has already closed its file.
  EXPECT_EQ(f.Open("C:\\S.BTV"), 0);
  ResetRecMgrState();
}

}  // namespace
