// Transform lookups on the sample managers' transform databases.
#include <gtest/gtest.h>

#include <string>

#include "lib/system/btrieve.h"
#include "lib/system/sysctl.h"
#include "lib/transfer/transform.h"
#include "tests/lib/transfer/sample/sample_fixture.h"

namespace {

// Opens the transform databases after the base class has put the sample in place and reset the
// modules. Closing comes before the base TearDown, because that resets the modules and leaves the
// sample, and the close has to report 0 itself.
class Transforms : public TransferSample {
 protected:
  void SetUp() override {
    TransferSample::SetUp();
    ASSERT_EQ(OpenTransformFiles(), 0);
  }
  void TearDown() override {
    EXPECT_EQ(CloseTransformFiles(), 0);
    TransferSample::TearDown();
  }
};

TEST_F(Transforms, ImportLookups) {
  struct Case {
    const char* foreign;
    int status;
    const char* location;  // the text form over "..xxx...xxx"
  } cases[] = {
      {"QTDFD  1.1001", 0, "FD001...001"},
      {"qtdfd  2.3001", 0, "FD002...003"},
      {"QAAFD  2.4001", 0, "FD002...004"},
      {"QTDCA  1.2001", 0, "CA001...002"},
      // SPC codes fold into 1-130; the occurrence is the sequence.
      {"SPCFD  1.0002", 0, "FD003...001"},
      {"SPCFD 14.0002", 0, "FD003...001"},
      {"QTDFD  9.9001", kBtvKeyNotFound, "..........."},
      {"QTDFD  1.1002", kBtvKeyNotFound, "..........."},
      {"QACFD  1.1001", 100, "..........."},
      {"FMVFD  2.1001", 100, "..........."},
  };
  // The text starts as eleven dots, so the positions a lookup leaves alone stay visible.
  // "FD002...003" has state FD, screen 002 and field 003 filled in, and the middle three, the
  // sequence, untouched. A failed lookup changes nothing, whether the key is not found or the
  // record type (QAC, FMV) is turned down with 100.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.foreign);
    std::string text = "...........";
    EXPECT_EQ(ImportTransformText(c.foreign, text), c.status);
    EXPECT_EQ(text, c.location);
  }
}

TEST_F(Transforms, SpcCodesGiveTheSequence) {
  struct Case {
    const char* code;
    int sequence;
  } cases[] = {{"  1.0", 1}, {" 14.0", 2}, {" 27.0", 3}};
  // The three codes share one stored key. 14.0 is 140, and 140 - 130 = 10, the key of 1.0, second
  // sequence; 27.0 is 270, and 270 - 2 * 130 = 10, third sequence.
  for (const Case& c : cases) {
    TransformTarget t;
    ASSERT_EQ(GetImportTransform(std::string("SPCFD") + c.code + "001", t), 0) << c.code;
    EXPECT_EQ(t.sequence, c.sequence) << c.code;
    EXPECT_EQ(t.screen, 3);
    EXPECT_EQ(t.field, 4);
  }
  TransformTarget t;
  // The 9 shows that a lookup of another type writes 0 into the sequence instead of leaving the
  // old value.
  t.sequence = 9;
  ASSERT_EQ(GetImportTransform("QTDFD  2.1001", t), 0);
  EXPECT_EQ(t.sequence, 0);
  // 13.0 folds to code key 130, which has no mapping in the sample.
  EXPECT_EQ(GetImportTransform("SPCFD 13.0001", t), kBtvKeyNotFound);
}

TEST_F(Transforms, AFedmoveValueWalksItsTargets) {
  TransformTarget t;
  t.sequence = 7;
  ASSERT_EQ(GetFedmoveTransform("FMVFD002.1001", t), 0);
  EXPECT_EQ(t.state, "SE");
  EXPECT_EQ(t.sequence, 7);  // left as the caller holds it
  // The text form and the structure form step through the same position. The text call moves on to
  // CA while t still holds SE, yet the next structure call gives TX, so the place is not taken
  // from t.
  std::string text = "SE001...001";
  ASSERT_EQ(NextFedmoveDuplicateText("FMVFD002.1001", text), 0);
  EXPECT_EQ(text, "CA001...001");
  ASSERT_EQ(GetNextFedmoveDuplicate("FMVFD002.1001", t), 0);
  EXPECT_EQ(t.state, "TX");
  EXPECT_EQ(GetNextFedmoveDuplicate("FMVFD002.1001", t), kBtvKeyNotFound);
  // The next record belongs to another key: no further target.
  ASSERT_EQ(GetFedmoveTransform("FMVFD001.3001", t), 0);
  EXPECT_EQ(GetNextFedmoveDuplicate("FMVFD001.3001", t), kBtvKeyNotFound);
  EXPECT_EQ(GetFedmoveTransform("FMVFD009.9001", t), kBtvKeyNotFound);
}

TEST_F(Transforms, ExportRollupAndMoveLookups) {
  std::string text;
  // The key is a location: state, screen, sequence and field, here in lower case, which the lookup
  // accepts.
  ASSERT_EQ(ExportTransformText("fd002000003", text), 0);
  EXPECT_EQ(text, "QTDFD002.3001");
  // An SPC location's occurrence 2 shifts the stored code key 10 to 140.
  ASSERT_EQ(ExportTransformText("FD003002001", text), 0);
  EXPECT_EQ(text, "SPCFD014.0002");
  ASSERT_EQ(ExportTransformText("FD003001001", text), 0);
  EXPECT_EQ(text, "SPCFD001.0002");
  EXPECT_EQ(ExportTransformText("FD009000001", text), kBtvKeyNotFound);

  ASSERT_EQ(ExportTransformNextText("FD002000004", text), 0);
  EXPECT_EQ(text, "QAAFD002.4001");
  ASSERT_EQ(NextExportDuplicateText("FD002000004", text), 0);
  EXPECT_EQ(text, "QAAFD002.4002");
  EXPECT_EQ(NextExportDuplicateText("FD002000004", text), kBtvKeyNotFound);

  ASSERT_EQ(RollupTransformText("FD002000001", text), 0);
  EXPECT_EQ(text, "QTDFD002.1001");
  // Occurrence 3 gives 027.0, which agrees with code key 10 shifted twice: 10 + 2 * 130 = 270.
  ASSERT_EQ(RollupTransformText("FD003003001", text), 0);
  EXPECT_EQ(text, "SPOFD027.0002");

  // The move lookup fills in state, screen and field around the sequence already in the text, so
  // the 042 survives.
  text = "xx..." "042" "...";
  ASSERT_EQ(MoveTransformText("FD002000001", text), 0);
  EXPECT_EQ(text, "SE001042001");
}

TEST_F(Transforms, FilesOpenUnderTheManagersCode) {
  EXPECT_EQ(TransformFileName("impexp.btv"), "C:\\QV\\HNimpexp.btv");
  // The name is 18 characters long; the nineteenth compared is a blank, which shows that the slot
  // pads its file name.
  EXPECT_EQ(BtrieveSlotFileName(kImpExpSlot).substr(0, 19), "C:\\QV\\HNimpexp.btv ");
  ASSERT_EQ(CloseTransformFiles(), 0);
  SetSysCtlFld(18, "ZZ", "");
  EXPECT_EQ(OpenTransformFiles(), kBtvFileNotFound);
  // The old code is put back and the files reopened because TearDown closes them and expects 0.
  SetSysCtlFld(18, "HN", "");
  ASSERT_EQ(OpenTransformFiles(), 0);
}

TEST(TransformTexts, NumbersAndRecordTypes) {
  EXPECT_EQ(ScreenNumberText(1234), "123.4");
  EXPECT_EQ(ScreenNumberText(50), "005.0");
  EXPECT_EQ(ScreenNumberText(140), "014.0");
  EXPECT_EQ(ScreenNumberText(5), "000.5");
  // Three digits are a minimum width, not a limit: 7 is filled up to 007 while 1234 keeps its four
  // digits.
  EXPECT_EQ(KeyNumberText(7), "007");
  EXPECT_EQ(KeyNumberText(1234), "1234");
  const char* names[] = {"QTD", "QAA", "SPC", "FMV", "QTF", "QTS", "QAC", "SPO"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(RecordTypeCode(std::string(1, static_cast<char>('1' + i))), names[i]);
  EXPECT_EQ(RecordTypeCode("9"), "XXX");
  EXPECT_EQ(RecordTypeCode(""), "XXX");
}

}  // namespace
