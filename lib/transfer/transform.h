// Transform lookups: the transform database (five record-manager files of the managers, read
// only) that maps a foreign record key (record type, state, tax-data code, field number) to a
// BE location (state, screen, sequence, field) and back, in binary and in text form.
#pragma once
#include <cstdint>
#include <string>

#include "lib/transfer/outarray.h"

// The fixed record-manager slots of the transform files.
constexpr int kQaaClcSlot = 8;
constexpr int kQtdClcSlot = 9;
constexpr int kQaaFmvSlot = 10;
constexpr int kQtdFmvSlot = 11;
constexpr int kImpExpSlot = 12;

// A foreign key in binary form: record-type character ("1"-"8"), state, tax-data code key (the
// code x 10), field number.
struct ForeignKey {
  char type = ' ';
  std::string state = "  ";
  int16_t codeKey = 0;
  int16_t field = 0;
  std::string Bytes() const;  // the 7 bytes of the files' keys
};

// The name a transform file is opened under: home directory + manager code (field 18) + name.
std::string TransformFileName(const std::string& name);

int OpenImpExpFile();
int OpenQaaClcFile();
int OpenQtdClcFile();
int OpenQaaFmvFile();
int OpenQtdFmvFile();
int CloseImpExpFile();
int CloseQaaClcFile();
int CloseQtdClcFile();
int CloseQaaFmvFile();
int CloseQtdFmvFile();
// impexp, qtdclc, qaaclc, qtdfmv, qaafmv: opened in this order up to the first failure, closed
// in the same order.
int OpenTransformFiles();
int CloseTransformFiles();

// foreignKeyText: record type 3, state 2, tax-data code 5, field number 3.
// locationText:   state 2, screen 3 digits, occurrence 3 digits, field 3 digits.
int GetImportTransform(const std::string& foreignKeyText, TransformTarget& target);
int GetFedmoveTransform(const std::string& foreignKeyText, TransformTarget& target);
int GetNextFedmoveDuplicate(const std::string& foreignKeyText, TransformTarget& target);
int GetExportTransform(const std::string& locationText, ForeignKey& foreignKey);
int GetExportTransformNext(const std::string& locationText, ForeignKey& foreignKey);
int GetNextExportDuplicate(const std::string& locationText, ForeignKey& foreignKey);
int GetRollupTransform(const std::string& locationText, ForeignKey& foreignKey);
int GetMoveTransform(const std::string& locationText, TransformTarget& target);

// The lookups with their results as text. The location results overwrite state, screen and
// field of an 11-character text and leave its occurrence (characters 6-8) as it was.
int ImportTransformText(const std::string& foreignKeyText, std::string& locationText);
int FedmoveTransformText(const std::string& foreignKeyText, std::string& locationText);
int NextFedmoveDuplicateText(const std::string& foreignKeyText, std::string& locationText);
int MoveTransformText(const std::string& sourceText, std::string& locationText);
int ExportTransformText(const std::string& locationText, std::string& foreignKeyText);
int ExportTransformNextText(const std::string& locationText, std::string& foreignKeyText);
int RollupTransformText(const std::string& locationText, std::string& foreignKeyText);
int NextExportDuplicateText(const std::string& locationText, std::string& foreignKeyText);

// "1"-"8" to QTD, QAA, SPC, FMV, QTF, QTS, QAC, SPO; anything else "XXX".
std::string RecordTypeCode(const std::string& typeChar);
// The number as decimal text, left-padded with "0" to 3 digits.
std::string KeyNumberText(int number);
// The number divided by 10 (".0" added when it has no point), left-padded with "0" to 5.
std::string ScreenNumberText(int number);
