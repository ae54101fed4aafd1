/*
 * Tests the loading of screen definitions: what each kind of load fills in, stepping to the next
 * screen, reuse of a loaded screen, damaged records, file names, and the stores in expanded
 * memory. The fixture writes records built by SdRecord to a new definition file; LoadScreenFields
 * then fills the ScreenHeader given to it and the shared tables behind FieldDefs, DisplayTable and
 * LabelTable. Those tables and the memory of the last screen outlive a call, so tests reset or
 * reuse them on purpose. The tests of the stores move from program to program in the order Close,
 * NextProgram, Open.
 */
#include "lib/taxdata/screens.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/system/sysctl.h"
#include "lib/system/btrieve.h"
#include "lib/taxdata/sdcache.h"
#include "tests/lib/taxdata/files/sdrecord.h"
#include "tests/lib/taxdata/files/taxfiles.h"

namespace {

using taxtest::SdField;
using taxtest::SdRecord;

const char* kSdName = "C:\\QV\\QVFSSD24.BTV";

// Opens a definition file with three screens: FD 1 with display entries and an extra field, FD 2
// and NY 1 with one field each. The page count goes into the control record; with the default 0
// the stores stay out of play.
class Screens : public ::testing::Test {
 protected:
  explicit Screens(int emsPages = 0) : inst_(emsPages) {}
  void SetUp() override {
    ASSERT_EQ(SDFileName(), kSdName);
    ASSERT_EQ(taxtest::CreateFile(kSdName, 80, 4), 0);  // state, screen, kind
    Open();
    Insert(SdRecord("FD", 1, "FEDERAL ONE", 40, {{1, 14, 0, 2, 1}, {0, 1, 10, 0, 5}},
                    {{2, 21, 0, 0, 15}}, true, 2, 0, 0, 0, 0));
    Insert(SdRecord("FD", 2, "FEDERAL TWO", 20, {{0, 1, 4, 0, 1}}, {}));
    Insert(SdRecord("NY", 1, "NEW YORK ONE", 20, {{0, 1, 4, 0, 1}}, {}));
  }
  void TearDown() override { Close(); }
  void Open() {
    std::string name;
    ASSERT_EQ(OpenSDFile(0, sd_, name, 0), 0);
    EXPECT_EQ(name, kSdName);
  }
  void Close() {
    std::string name = kSdName;
    OpenSDFile(1, sd_, name, 0);
  }
  // Takes the record by value, since the record manager is given a writable buffer. The key is cut
  // from the front of the record, where state, screen and kind stand.
  void Insert(std::string rec) {
    std::string key = rec.substr(0, 5);
    int len = static_cast<int>(rec.size()), slot = sd_.slot;
    ASSERT_EQ(BtrieveFar(kOpInsert, slot, rec.data(), len, key, 0), 0);
  }
  ScreenHeader Ask(const std::string& state, int screen) {
    ScreenHeader h;
    h.state = state;
    h.screenNo = static_cast<int16_t>(screen);
    return h;
  }
  taxtest::Installation inst_;
  SDFileCtl sd_;
};

TEST_F(Screens, LoadsEachKind) {
  // Kind 1 loads the header only, kind 2 adds the field definitions, and kind 3 adds the display
  // entries and labels.
  struct Case {
    int kind;
    size_t fields;
    bool display;
  } cases[] = {{1, 0, false}, {2, 3, false}, {3, 3, true}};
  for (const Case& c : cases) {
    // Without the reset, a screen still in memory could answer the request and hide what this kind
    // loads by itself.
    ResetScreenState();
    ScreenHeader h = Ask("FD", 1);
    int kind = c.kind;
    ASSERT_EQ(LoadScreenFields(h, sd_.slot, 0, kind), 0) << c.kind;
    EXPECT_EQ(h.state, "FD");
    EXPECT_EQ(h.screenNo, 1);
    EXPECT_EQ(h.recKind, 'F');
    EXPECT_EQ(h.valueSize, 40);
    EXPECT_EQ(h.fieldCount, 2);
    EXPECT_EQ(h.extraCount, 1);
    EXPECT_EQ(h.flag, -1);
    EXPECT_EQ(h.title, Fit("FEDERAL ONE", 30));
    EXPECT_EQ(h.layoutCode, 'F');
    EXPECT_EQ(h.descField, 2);
    // The flag byte is 5, bits 0 and 2, which gives -1, 0, -1.
    EXPECT_EQ(h.flags[0], -1);
    EXPECT_EQ(h.flags[1], 0);
    EXPECT_EQ(h.flags[2], -1);
    EXPECT_EQ(h.char96, 'x');
    EXPECT_EQ(h.char97, 'y');
    EXPECT_EQ(FieldDefs().size(), c.fields);
    if (c.fields) {
      EXPECT_EQ(FieldDefs()[0].type, 14);
      EXPECT_EQ(FieldDefs()[0].decimals, 2);
      EXPECT_EQ(FieldDefs()[0].flags[0], -1);
      EXPECT_EQ(FieldDefs()[1].length, 10);
      // The extra field follows the screen's two own fields in the same table, hence index 2. Its
      // flag bits are 2, so the second flag is set.
      EXPECT_EQ(FieldDefs()[2].flags[1], -1);
      EXPECT_EQ(FieldDefs()[2].offset, 15);
      EXPECT_EQ(FieldDefs()[2].char22, 'q');
      EXPECT_EQ(FieldDefs()[2].word23, 9);
    }
    if (c.display) {
      ASSERT_EQ(DisplayTable().size(), 3u);
      EXPECT_EQ(DisplayTable()[1].flagA, -1);
      EXPECT_EQ(DisplayTable()[1].n1, 2);
      // The entry at index 1 was written with 500 + 1.
      EXPECT_EQ(DisplayTable()[1].n4, 501);
      ASSERT_EQ(LabelTable().size(), 1u);
      EXPECT_EQ(LabelTable()[0].text, "LABEL-1");
    }
  }
}

TEST_F(Screens, NextScreenAndMissingScreens) {
  struct Case {
    std::string state;
    int screen, status;
    std::string nextState;
    int nextScreen;
  } cases[] = {{"FD", 1, 0, "FD", 2}, {"FD", 2, 0, "NY", 1}, {"NY", 1, 19009, "", 0}};
  // Kind 4 asks for the screen after the given one in key order, even across states: after FD 2
  // comes NY 1. Only a header is delivered, and kind comes back as 1. After the last screen the
  // status is 19009.
  for (const Case& c : cases) {
    ScreenHeader h = Ask(c.state, c.screen);
    int kind = 4;
    EXPECT_EQ(LoadScreenFields(h, sd_.slot, 0, kind), c.status) << c.state << c.screen;
    if (c.status == 0) {
      EXPECT_EQ(kind, 1);
      EXPECT_EQ(h.state, c.nextState);
      EXPECT_EQ(h.screenNo, c.nextScreen);
    }
  }
  ScreenHeader h = Ask("FD", 9);
  int kind = 2;
  EXPECT_EQ(LoadScreenFields(h, sd_.slot, 0, kind), 19004);
}

TEST_F(Screens, SameScreenIsNotReadAgain) {
  ScreenHeader h = Ask("FD", 2);
  int kind = 2;
  ASSERT_EQ(LoadScreenFields(h, sd_.slot, 0, kind), 0);
  // The slot number is kept because Close may change the one in sd_.
  const int slot = sd_.slot;
  Close();  // a read now would fail
  ScreenHeader again = Ask("FD", 2);
  kind = 1;
  EXPECT_EQ(LoadScreenFields(again, slot, 0, kind), 0);
  EXPECT_EQ(again.title, Fit("FEDERAL TWO", 30));
  kind = 3;  // more than was loaded: read
  EXPECT_NE(LoadScreenFields(again, slot, 0, kind), 0);
  // TearDown closes the file again, so it has to be open.
  Open();
}

TEST_F(Screens, DamagedDefinitionGivesAStatus) {
  std::string bad = SdRecord("FD", 7, "BAD", 20, {{0, 1, 4, 0, 1}, {0, 1, 4, 0, 5}}, {});
  // 200 definitions of 8 bytes would need 1600 bytes behind the head, but the record holds 16. The
  // load must notice this from the record's size before it reads them.
  PutLE16(bad, 8, 200);  // 200 own fields in a record that holds two
  Insert(bad);
  ScreenHeader h = Ask("FD", 7);
  int kind = 2;
  EXPECT_EQ(LoadScreenFields(h, sd_.slot, 0, kind), kDamagedScreenDefinition);
  PutLE16(bad, 8, -1);
  // A new screen number gives the second record its own key; the file's key is unique.
  bad[2] = 8;
  Insert(bad);
  h = Ask("FD", 8);
  EXPECT_EQ(LoadScreenFields(h, sd_.slot, 0, kind), kDamagedScreenDefinition);
}

TEST_F(Screens, FileNames) {
  struct Case {
    std::string variant;
    std::string name;
  } cases[] = {{"", "C:\\QV\\QVFSSD24.BTV"}, {"X12", "C:\\QV\\QVFDSD12.24"}};
  for (const Case& c : cases) {
    inst_.ws.WriteControl(taxtest::Control(0, c.variant));
    // The control record was rewritten on disk, and the reset makes the library read it again.
    ResetSysCtlState();
    EXPECT_EQ(SDFileName(), c.name);
  }
  inst_.ws.WriteControl(taxtest::Control(0));
  ResetSysCtlState();
  // A copy on the RAM drive is preferred when it exists.
  testenv::ScopedEnv ram("VORNERAM", "f");
  EXPECT_EQ(RamDrivePath(0, "QVFSSD24.BTV"), "C:\\QV\\QVFSSD24.BTV");
  // Existence decides, not content, so one character is enough.
  testenv::WriteFile(inst_.ws.f() + "/QVFSSD24.BTV", "x");
  EXPECT_EQ(RamDrivePath(0, "QVFSSD24.BTV"), "f:\\QVFSSD24.BTV");
  {
    testenv::ScopedEnv nowhere("VORNERAM", "Q");  // a drive that is not there: not found
    EXPECT_EQ(RamDrivePath(0, "QVFSSD24.BTV"), "C:\\QV\\QVFSSD24.BTV");
  }
  // The first argument selects the home of the file when the RAM drive has no copy: 59 and 53 lead
  // to the work directory, 7 and 0 to C:\QV.
  EXPECT_EQ(RamDrivePath(59, "NONE.DAT"), "C:\\QV\\WORK\\NONE.DAT");
  EXPECT_EQ(RamDrivePath(53, "NONE.DAT"), "C:\\QV\\WORK\\NONE.DAT");
  EXPECT_EQ(RamDrivePath(7, "NONE.DAT"), "C:\\QV\\NONE.DAT");
}

// With expanded memory the federal screens come from the stores in later programs.
class CachedScreens : public Screens {
 protected:
  // Field 99 of the control record asks for 4 pages, while the environment variable below provides
  // the memory itself. Both are in place before SetUp opens the file.
  CachedScreens() : Screens(4) {}
  testenv::ScopedEnv ems_{"KELBRY_EMS_PAGES", "8"};
};

TEST_F(CachedScreens, FederalScreensAreStoredAndReused) {
  ScreenHeader h = Ask("FD", 1);
  int kind = 2;
  ASSERT_EQ(LoadScreenFields(h, sd_.slot, 0, kind), 0);
  int store = -1, offset = -1;
  ASSERT_TRUE(SdfCacheLookup(1, store, offset));
  EXPECT_EQ(store, 0);
  EXPECT_EQ(offset, 802);
  // The lookup goes by screen number alone, so a stored NY 1 would take the place of FD 1. The
  // unchanged offset shows that it was left out.
  h = Ask("NY", 1);
  ASSERT_EQ(LoadScreenFields(h, sd_.slot, 0, kind), 0);  // states other than FD are not kept
  EXPECT_TRUE(SdfCacheLookup(1, store, offset));
  EXPECT_EQ(offset, 802);

  // The next program finds the screen in the store; every kind is restored from it.
  for (int k : {1, 2, 3}) {
    Close();
    inst_.NextProgram();
    Open();
    ScreenHeader again = Ask("FD", 1);
    int kk = k;
    ASSERT_EQ(LoadScreenFields(again, sd_.slot, 0, kk), 0) << k;
    EXPECT_TRUE(SdfCacheLookup(1, store, offset));
    EXPECT_EQ(again.title, Fit("FEDERAL ONE", 30));
    if (k >= 2) {
      EXPECT_EQ(FieldDefs().size(), 3u);
    }
    if (k == 3) {
      EXPECT_EQ(DisplayTable().size(), 3u);
    }
  }
}

TEST_F(CachedScreens, ChangedFileIsNotServedFromTheStores) {
  ScreenHeader h = Ask("FD", 2);
  int kind = 2;
  ASSERT_EQ(LoadScreenFields(h, sd_.slot, 0, kind), 0);
  Close();
  inst_.NextProgram();
  Open();
  // The managers rewrite the screen's definition.
  std::string rec = SdRecord("FD", 2, "FEDERAL TWO, NEW", 30, {{0, 1, 8, 0, 1}}, {});
  std::string key = rec.substr(0, 5);
  std::string old(200, '\0');
  int len = 200, slot = sd_.slot;
  // An update applies to the record the last read found, so the old definition is read first. len
  // gives the size of the receiving buffer here and the new record's size for the update.
  ASSERT_EQ(BtrieveFar(kOpGetEqual, slot, old.data(), len, key, 0), 0);
  len = static_cast<int>(rec.size());
  ASSERT_EQ(BtrieveFar(kOpUpdate, slot, rec.data(), len, key, 0), 0);
  Close();
  inst_.NextProgram();
  Open();
  ScreenHeader again = Ask("FD", 2);
  ASSERT_EQ(LoadScreenFields(again, sd_.slot, 0, kind), 0);
  // The title and the field length, 8 instead of 4, must both come from the new record; a store
  // filled before the update is out of date.
  EXPECT_EQ(again.title, Fit("FEDERAL TWO, NEW", 30));
  EXPECT_EQ(FieldDefs()[0].length, 8);
}

TEST_F(CachedScreens, LockedReadsAndNoField99BypassTheStores) {
  ScreenHeader h = Ask("FD", 2);
  int kind = 2;
  ASSERT_EQ(LoadScreenFields(h, sd_.slot, 1, kind), 0);  // a locked load touches no store
  int store, offset;
  EXPECT_FALSE(SdfCacheReady());
  EXPECT_EQ(FindNamedHandle(EmsHandleName(0)), -1);
  Close();
  // Zero pages in field 99 switch the stores off, although the environment still offers memory.
  inst_.ws.WriteControl(taxtest::Control(0));
  inst_.NextProgram();
  Open();
  ASSERT_EQ(LoadScreenFields(h, sd_.slot, 0, kind), 0);
  EXPECT_FALSE(SdfCacheLookup(2, store, offset));
  EXPECT_EQ(FindNamedHandle(EmsHandleName(0)), -1);
}

}  // namespace
