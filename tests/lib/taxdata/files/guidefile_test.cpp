/*
 * Tests the guide records of a group's tax-data file: reads by operator and scope, the three read
 * modes, insert and update, the entity records that share the file, and writers in separate
 * processes. A test stores guides with Put or PutBEGuide, reads them back with GetBEGuide and
 * compares the guide's fields or BERecordBuffer, which carries the record's bytes in both
 * directions. That buffer and the guide scope belong to no single BEFileCtl, so a test fills the
 * buffer just before a write and switches a scope off after use. The tests with several processes
 * close the fixture's file before forking and reopen it after NextProgram.
 */
#include "lib/taxdata/guidefile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "lib/taxdata/fields.h"
#include "lib/taxdata/guidekey.h"
#include "tests/lib/taxdata/files/taxfiles.h"

namespace {

// Builds the key of a guide to write or look for. SetBEKeyParts stores the entity with leading
// zeros, so 42 is read back as 000000042.
BEGuide Key(int entity, const std::string& state, int ap, int sub, int screen,
            const std::string& type, int seq) {
  BEGuide g;
  g.kind = "G";
  std::string e = std::to_string(entity);
  std::string s = state;
  SetBEKeyParts(e, s, ap, std::to_string(sub), screen, type, std::to_string(seq), g);
  return g;
}

// Gives a guide's key as short text for the tables of expected results. stoi drops the leading
// zeros of the entity: 000000012, FD, 1, 0, 1, a blank type and 0 become "12:FD:1:0:1: :0".
std::string Id(const BEGuide& g) {
  return std::to_string(std::stoi(g.entityNo)) + ":" + g.state + ":" + std::to_string(g.apIndex) +
         ":" + std::to_string(g.subNo) + ":" + std::to_string(g.screenNo) + ":" + g.typeCode +
         ":" + std::to_string(g.seqNo);
}

// Runs the bodies in child processes at the same time; each is to end with 0.
void RunAtOnce(const std::vector<std::function<int()>>& bodies) {
  // Every child is started before the first wait, so their work overlaps; a wait inside the fork
  // loop would run them one after another.
  std::vector<pid_t> kids;
  for (const auto& body : bodies) {
    pid_t kid = fork();
    ASSERT_GE(kid, 0);
    // _exit ends the child without running the parent's destructors or gtest's reporting a second
    // time. A failed EXPECT inside a body would not reach the parent's result, so a body reports
    // failure through its return value.
    if (kid == 0) _exit(body());
    kids.push_back(kid);
  }
  for (pid_t kid : kids) {
    int status = 0;
    waitpid(kid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  }
}

// Gives each test a fresh installation with an empty tax-data file, open in be_. TearDown closes
// be_, so a test that closes it for its own purposes opens it again before it ends.
class GuideFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name;
    // The fixed part is the guide head and the key has 14 bytes; what follows the head may vary in
    // length, which lets the tests store values of different sizes under one key.
    ASSERT_EQ(taxtest::CreateFile("F:\\GRP\\ABC\\BEABCABC.BTV", kGuideHeadSize, 14), 0);
    // The name goes in empty: OpenBEFile derives it from the control record and hands it back. A
    // first argument of 0 opens, 1 closes.
    ASSERT_EQ(OpenBEFile(0, be_, name, 0), 0);
    EXPECT_EQ(name, "F:\\GRP\\ABC\\BEABCABC.BTV");
    EXPECT_EQ(be_.fileName, name);
  }
  void TearDown() override {
    std::string name;
    OpenBEFile(1, be_, name, 0);
  }
  // Writes a guide whose values are the text values (after the 116-byte base).
  int Put(BEGuide g, const std::string& values) {
    // The 115 zero bytes stand for the head, so the values begin at the 116th byte. PutBEGuide
    // fills the head from the fields of g, which is a copy; the caller's guide stays as it was.
    BERecordBuffer() = std::string(115, '\0') + values;
    // The description is derived from the values, so a reader can tell from the head alone which
    // guide it got.
    g.description = Fit("DESC " + values, 30);
    g.apText = Fit("AP TEXT", 30);
    g.apValue = 210;
    g.keyValue = 7;
    g.char23 = "2";
    g.char84 = "F";
    g.flag = -1;
    return PutBEGuide(be_, g, "G");
  }
  taxtest::Installation inst_;
  BEFileCtl be_;
};

TEST_F(GuideFile, ReadsByEveryOperatorWithinTheScope) {
  // In key order these are 12 CA, then the three of 12 FD, then 13 FD. The neighbours on both
  // sides of 12 FD are there to show where a scope ends.
  const BEGuide keys[] = {Key(12, "FD", 1, 0, 1, " ", 0), Key(12, "FD", 1, 0, 1, " ", 1),
                          Key(12, "FD", 2, 3, 4, "A", 0), Key(12, "CA", 1, 0, 1, " ", 0),
                          Key(13, "FD", 1, 0, 1, " ", 0)};
  for (const BEGuide& k : keys) ASSERT_EQ(Put(k, "v" + Id(k)), 0) << Id(k);
  // The entity record sits in the same file and is never taken for a guide.
  std::string entityRec = "E000000012    " + std::string(897, ' ');
  int slot = be_.slot, len = static_cast<int>(entityRec.size());
  std::string ekey = entityRec.substr(0, 14);
  // Inserted directly through the record manager, as the record is no guide. Its key starts with
  // "E" and so sorts before the "G" keys, where a read backwards from the first guide meets it.
  ASSERT_EQ(BtrieveFar(kOpInsert, slot, entityRec.data(), len, ekey, 0), 0);

  // Each step starts from its own key, so the steps don't depend on one another. "=" without a
  // match gives 19004, while running out of guides in the scope gives 19009. "F" and "L" ignore
  // the given key, which is why entity 1 with state XX serves there.
  struct Step {
    int scope;  // 0 none, 1 entity 12, 2 entity 12 + FD
    std::string op;
    BEGuide from;
    int status;
    std::string found;
  } steps[] = {
      {0, "=", Key(12, "FD", 1, 0, 1, " ", 1), 0, "12:FD:1:0:1: :1"},
      {0, "=", Key(12, "FD", 1, 0, 1, " ", 2), 19004, ""},
      {0, ">", Key(12, "FD", 1, 0, 1, " ", 1), 0, "12:FD:2:3:4:A:0"},
      {0, ">=", Key(12, "FD", 1, 0, 1, " ", 1), 0, "12:FD:1:0:1: :1"},
      {0, "<", Key(12, "FD", 1, 0, 1, " ", 0), 0, "12:CA:1:0:1: :0"},
      {0, "<=", Key(12, "FD", 2, 3, 4, "A", 0), 0, "12:FD:2:3:4:A:0"},
      {0, "F", Key(1, "XX", 9, 9, 9, " ", 0), 0, "12:CA:1:0:1: :0"},
      {0, "L", Key(1, "XX", 9, 9, 9, " ", 0), 0, "13:FD:1:0:1: :0"},
      {2, "F", Key(1, "XX", 9, 9, 9, " ", 0), 0, "12:FD:1:0:1: :0"},
      {2, "L", Key(1, "XX", 9, 9, 9, " ", 0), 0, "12:FD:2:3:4:A:0"},
      {1, "F", Key(1, "XX", 9, 9, 9, " ", 0), 0, "12:CA:1:0:1: :0"},
      {1, "L", Key(1, "XX", 9, 9, 9, " ", 0), 0, "12:FD:2:3:4:A:0"},
      {0, ">", Key(13, "FD", 1, 0, 1, " ", 0), 19009, ""},
      // a "greater" past the entity's guides finds a record of another entity: end of scope
      {1, ">", Key(12, "FD", 2, 3, 4, "A", 0), 19009, ""},
      // nothing below the first guide but the entity record, which is no guide
      {0, "<", Key(12, "CA", 1, 0, 1, " ", 0), 19009, ""},
  };
  for (const Step& s : steps) {
    // An empty state leaves the scope open to all states of the entity: scope 1 finds 12 CA first,
    // scope 2 starts at 12 FD.
    SetBEGuideScope(s.scope > 0, "000000012", s.scope == 2 ? "FD" : "", 0, 0, 0, "");
    BEGuide g = s.from;
    EXPECT_EQ(GetBEGuide(be_, g, s.op, 0, "F"), s.status) << s.op << " " << Id(s.from);
    if (s.status == 0) {
      EXPECT_EQ(Id(g), s.found) << s.op << " " << Id(s.from);
      // The key could be right while the fields came from another record; the description proves
      // that the head of the found guide was read.
      EXPECT_EQ(g.description, Fit("DESC v" + s.found, 30));
    }
  }

  // Walks with "+" and "-" continue from the key the last read left.
  SetBEGuideScope(1, "000000012", "FD", 0, 0, 0, "");
  BEGuide g;
  ASSERT_EQ(GetBEGuide(be_, g, "F", 0, "K"), 0);
  std::vector<std::string> walk{Id(g)};
  int status;
  while ((status = GetBEGuide(be_, g, "+", 0, "K")) == 0) walk.push_back(Id(g));
  EXPECT_EQ(status, 19009);  // the next record (entity 13) leaves the scope
  EXPECT_EQ(walk, (std::vector<std::string>{"12:FD:1:0:1: :0", "12:FD:1:0:1: :1",
                                            "12:FD:2:3:4:A:0"}));
  // The walk ended on a failed read, so "L" sets a new position before "-" is tried. The last
  // guide in scope is type A, and one step back is sequence 1.
  ASSERT_EQ(GetBEGuide(be_, g, "L", 0, "K"), 0);
  EXPECT_EQ(GetBEGuide(be_, g, "-", 0, "K"), 0);
  EXPECT_EQ(Id(g), "12:FD:1:0:1: :1");
  // The scope would otherwise stay in force for later reads.
  SetBEGuideScope(0, "", "", 0, 0, 0, "");
}

TEST_F(GuideFile, HeadKeyOnlyAndFullRecordReads) {
  const BEGuide k = Key(42, "FD", 3, 2, 5, "B", 9);
  ASSERT_EQ(Put(k, "VALUES-OF-THE-SCREEN"), 0);
  // "K" settles only the key, "F" also fills the guide's fields from the head, and "A" does that
  // and leaves the whole record in BERecordBuffer.
  struct Case {
    std::string mode;
    bool fields;  // the guide fields are read
    bool record;  // BERecordBuffer holds the whole record
  } cases[] = {{"F", true, false}, {"K", false, false}, {"A", true, true}};
  for (const Case& c : cases) {
    // The marker text and the emptied description show what a mode leaves alone: after "K" both
    // must still be there as set here.
    BERecordBuffer() = "untouched";
    BEGuide g = k;
    g.description = "";
    ASSERT_EQ(GetBEGuide(be_, g, "=", 0, c.mode), 0) << c.mode;
    EXPECT_EQ(g.entityNo, "000000042");
    if (c.fields) {
      // 115 bytes before the values and the 20 characters of VALUES-OF-THE-SCREEN.
      EXPECT_EQ(g.dataLength, 135);
      EXPECT_EQ(g.keyValue, 7);
      EXPECT_EQ(g.apValue, 210);
      EXPECT_EQ(g.char23, "2");
      EXPECT_EQ(g.apText, Fit("AP TEXT", 30));
      EXPECT_EQ(g.description, Fit("DESC VALUES-OF-THE-SCREEN", 30));
      EXPECT_EQ(g.char84, "F");
      EXPECT_EQ(g.flag, -1);
    } else {
      EXPECT_EQ(g.description, "");
    }
    if (c.record) {
      ASSERT_EQ(BERecordBuffer().size(), 135u);
      EXPECT_EQ(BERecordBuffer().substr(0, 14), PackBEKey(k));
      EXPECT_EQ(BERecordBuffer().substr(115), "VALUES-OF-THE-SCREEN");
      EXPECT_EQ(static_cast<unsigned char>(BERecordBuffer()[84]), 1);
    } else {
      EXPECT_EQ(BERecordBuffer(), "untouched");
    }
  }
}

TEST_F(GuideFile, WriteInsertsThenUpdatesWithTheRecordLength) {
  const BEGuide k = Key(7, "FD", 1, 0, 2, " ", 0);
  ASSERT_EQ(Put(k, "SHORT"), 0);
  ASSERT_EQ(Put(k, "A MUCH LONGER VALUE AREA"), 0);  // exists: updated
  BEGuide g = k;
  ASSERT_EQ(GetBEGuide(be_, g, "=", 0, "A"), 0);
  EXPECT_EQ(g.dataLength, 115 + 24);
  // The length is also kept in the record, low byte first, at index 14 and 15: 115 + 24 = 139. It
  // has to follow the second write, not the first with its five characters.
  EXPECT_EQ(GetLE16(BERecordBuffer(), 14), 139);
  EXPECT_EQ(BERecordBuffer().substr(115), "A MUCH LONGER VALUE AREA");

  // Mode "U" rewrites the record of the last read, with its new length in positions 15-16.
  BERecordBuffer() += "+MORE";
  ASSERT_EQ(PutBEGuide(be_, g, "U"), 0);
  BEGuide again = k;
  ASSERT_EQ(GetBEGuide(be_, again, "=", 0, "A"), 0);
  EXPECT_EQ(again.dataLength, 144);
  EXPECT_EQ(BERecordBuffer().substr(115), "A MUCH LONGER VALUE AREA+MORE");

  // Positions 17-18 are carried unchanged.
  BERecordBuffer()[16] = 'x';
  BERecordBuffer()[17] = 'y';
  ASSERT_EQ(PutBEGuide(be_, again, "G"), 0);
  ASSERT_EQ(GetBEGuide(be_, again, "=", 0, "A"), 0);
  EXPECT_EQ(BERecordBuffer().substr(16, 2), "xy");
}

TEST_F(GuideFile, EntityRecordReads) {
  // Both records carry the same marks, at index 269 and 400, which the checks on GetBEData at the
  // end of the test look for.
  for (const std::string e : {"000000012", "000000034"}) {
    std::string rec = "E" + e + "    " + std::string(897, ' ');
    rec[269] = '2';
    rec[400] = 3;
    int slot = be_.slot, len = static_cast<int>(rec.size());
    std::string key = rec.substr(0, 14);
    ASSERT_EQ(BtrieveFar(kOpInsert, slot, rec.data(), len, key, 0), 0);
  }
  ASSERT_EQ(Put(Key(1, "FD", 1, 0, 1, " ", 0), "x"), 0);  // guides ("G") sort after "E"
  struct Case {
    std::string entity, op;
    int lock, status;
    std::string found;
  } cases[] = {
      {" 12", "=", 0, 0, "000000012"}, {"12", "F", 0, 0, "000000012"},
      {"12", "l", 0, 0, "000000034"},  {"12", ">", 0, 0, "000000034"},
      {"34", ">", 0, 19009, ""},       {"12", "=", 5, 0, "000000012"},
      {"99", "=", 0, 19004, ""},
  };
  for (const Case& c : cases) {
    std::string entity = c.entity, record;
    EXPECT_EQ(GetBERecord(be_, entity, record, c.op, c.lock), c.status) << c.op << c.entity;
    // The number is brought to nine digits even when no record is found, as with 99.
    EXPECT_EQ(entity.size(), 9u);
    if (c.status == 0 && c.lock != 5) {
      EXPECT_EQ(record.substr(1, 9), c.found) << c.op;
    }
    if (c.lock == 5) {
      EXPECT_EQ(record[0], 'E');
    }
  }
  std::string entity = "34";
  // GetBEData spreads the entity record over the shared settings: the '2' at index 269 shows both
  // as a number and as a character, and the 3 at index 400 becomes the AP selector.
  ASSERT_EQ(GetBEData(be_, entity), 0);
  EXPECT_EQ(ValueFormatSelector(), 2);
  EXPECT_EQ(EntityFormatChar(), "2");
  EXPECT_EQ(APBitSelector(), 3);
}

// Two workstations add to the same guide's value at once: every addition survives.
TEST_F(GuideFile, TwoWritersLoseNoValue) {
  ScreenHeader h;
  h.valueSize = 8;
  h.fieldCount = 1;
  FieldDef counter;
  counter.type = 14;
  counter.offset = 1;
  const std::vector<FieldDef> fields{counter};
  const BEGuide k = Key(5, "FD", 1, 0, 1, " ", 0);
  // 124 bytes leave room for the eight-byte value area behind the head. The counter starts as "0"
  // so that the writers' stoi finds a number.
  BERecordBuffer().assign(124, '\0');
  BEGuide g = k;
  ASSERT_EQ(PutFld(h, fields, 0, 1, "0"), 0);
  ASSERT_EQ(PutBEGuide(be_, g, "G"), 0);
  std::string name;
  // Closed before the fork, so that no child inherits an open file; each writer opens its own.
  OpenBEFile(1, be_, name, 0);

  constexpr int kRounds = 25;
  auto writer = [&]() {
    // The fork copied the parent's library state. Starting it afresh makes the child a program of
    // its own to the record manager.
    inst_.NextProgram();
    BEFileCtl mine;
    std::string n;
    if (OpenBEFile(0, mine, n, 0) != 0) return 1;
    for (int i = 0; i < kRounds; ++i) {
      BEGuide r = k;
      // The guide must stay locked from this read to the write. Without that, both writers could
      // read 7 and both store 8, and one addition would be gone. If the request with lock 2
      // returns 19084, it is repeated with lock 1.
      int st = GetBEGuide(mine, r, "=", 2, "A");
      if (st == 19084) st = GetBEGuide(mine, r, "=", 1, "A");
      if (st != 0) return 2;
      std::string v;
      GetFld(h, fields, 0, 1, v);
      PutFld(h, fields, 0, 1, std::to_string(std::stoi(v) + 1));
      // Both writes: in place, and by key (which locks the guide again, as its holder).
      if (PutBEGuide(mine, r, i % 2 ? "U" : "G") != 0) return 3;
    }
    OpenBEFile(1, mine, n, 0);
    return 0;
  };
  RunAtOnce({writer, writer});
  inst_.NextProgram();
  ASSERT_EQ(OpenBEFile(0, be_, name, 0), 0);
  BEGuide r = k;
  ASSERT_EQ(GetBEGuide(be_, r, "=", 0, "A"), 0);
  std::string v;
  GetFld(h, fields, 0, 1, v);
  // Two writers with 25 rounds each make 50; a smaller number means a lost addition.
  EXPECT_EQ(v, std::to_string(2 * kRounds));
}

// Two workstations write the same new guides at once: each write succeeds (the later one
// updates what the other inserted), and every guide is there once.
TEST_F(GuideFile, TwoWritersOfNewGuides) {
  std::string name;
  OpenBEFile(1, be_, name, 0);
  constexpr int kGuides = 150;
  // Each writer marks its guides with one letter, so the record shows whose write came last. The
  // return value tells the step that failed: 1 the opening, 2 a write.
  auto writer = [&](char mark) {
    inst_.NextProgram();
    BEFileCtl mine;
    std::string n;
    if (OpenBEFile(0, mine, n, 0) != 0) return 1;
    for (int i = 0; i < kGuides; ++i) {
      BEGuide g = Key(9, "FD", 1, 0, 1, " ", i);
      BERecordBuffer() = std::string(115, '\0') + mark;
      // Both writers can find a guide missing and then try to insert it; the one that comes second
      // must still get 0.
      if (int st = PutBEGuide(mine, g, "G")) {
        fprintf(stderr, "guide %d: %d\n", i, st);
        return 2;
      }
    }
    OpenBEFile(1, mine, n, 0);
    return 0;
  };
  RunAtOnce({[&] { return writer('a'); }, [&] { return writer('b'); }});
  inst_.NextProgram();
  ASSERT_EQ(OpenBEFile(0, be_, name, 0), 0);
  SetBEGuideScope(1, "000000009", "FD", 0, 0, 0, "");
  BEGuide g;
  int count = 0;
  // The sequence numbers must run 0, 1, 2 without a gap or a repeat, so comparing with count finds
  // a missing guide at its place. Mode "A" refreshes the buffer, whose last byte is the mark.
  for (int st = GetBEGuide(be_, g, "F", 0, "A"); st == 0; st = GetBEGuide(be_, g, "+", 0, "A")) {
    EXPECT_EQ(g.seqNo, count);
    const char v = BERecordBuffer().back();
    EXPECT_TRUE(v == 'a' || v == 'b');
    ++count;
  }
  EXPECT_EQ(count, kGuides);
  SetBEGuideScope(0, "", "", 0, 0, 0, "");
}

// A write to a guide that another workstation holds waits for it instead of failing.
TEST_F(GuideFile, WriteWaitsForTheHolderOfTheGuide) {
  const BEGuide k = Key(8, "FD", 1, 0, 1, " ", 0);
  ASSERT_EQ(Put(k, "first"), 0);
  std::string name;
  OpenBEFile(1, be_, name, 0);
  // The pipe orders the two processes: the parent goes on only when the child has the lock.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    inst_.NextProgram();
    BEFileCtl mine;
    std::string n;
    BEGuide g = k;
    if (OpenBEFile(0, mine, n, 0) != 0 || GetBEGuide(mine, g, "=", 2, "A") != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(2);
    // Holding the lock for 300 ms gives the parent time to reach its own write while the guide is
    // still taken.
    usleep(300 * 1000);
    // Keeps the 115 bytes of the head as read and replaces the values alone.
    BERecordBuffer() = BERecordBuffer().substr(0, 115) + "holder";
    _exit(PutBEGuide(mine, g, "U") == 0 ? 0 : 3);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  inst_.NextProgram();
  ASSERT_EQ(OpenBEFile(0, be_, name, 0), 0);
  EXPECT_EQ(Put(k, "waiter"), 0);  // locked now: waits for the holder's write
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  BEGuide g = k;
  ASSERT_EQ(GetBEGuide(be_, g, "=", 0, "A"), 0);
  // The waiter's values must be the last ones. Had it written without waiting, the holder's later
  // update would have replaced them.
  EXPECT_EQ(BERecordBuffer().substr(115), "waiter");
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
