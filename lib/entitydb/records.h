// Layouts of the entity database's records and the fixed slots of its files. Records are
// fixed-width byte strings, blank-padded text with the binary parts their layout gives.
#pragma once
#include <string>

// The fixed record-manager slots of the entity database.
enum FileSlot {
  kSlotScratch = 0,      // transactions
  kSlotEntity = 1,       // dbentrec.btv in the group directory
  kSlotState = 2,        // dbstrec.btv, the group's list of structures
  kSlotParent = 3,       // dbparrec.btv
  kSlotSub = 4,          // dbsubrec.btv
  kSlotGroup = 5,        // dbgrprec.btv in the product directory
  kSlotStateMaster = 7,  // dbstrec.btv in the product directory, the product's state list
};

constexpr int kEntityRecLen = 311;
constexpr int kStateRecLen = 19;
constexpr int kGroupRecLen = 86;
constexpr int kParentRecLen = 32;
constexpr int kSubRecLen = 8;

// Length of a file name as it is handed to the record manager and kept in the slot table.
constexpr int kDbFileNameLen = 65;

// One field of a record: 1-based position and width.
struct RecField {
  int pos;
  int width;
};

// EntityRecord, in the order its fields are stored (and written to an entity profile).
constexpr RecField kEntCode{1, 3};
constexpr RecField kEntType{4, 1};  // blank company, "D" division, "E" elimination entity
constexpr RecField kEntName{5, 30};
constexpr RecField kEntName2{35, 30};
constexpr RecField kEntText{65, 60};
constexpr RecField kEntStatusText{125, 13};
constexpr RecField kEntFedId{138, 10};
constexpr RecField kEntDate1{148, 8};
constexpr RecField kEntDate2{156, 8};
constexpr RecField kEntText2{164, 30};
constexpr RecField kEntText3{194, 30};
constexpr RecField kEntText4{224, 24};
constexpr RecField kEntField2{248, 2};
constexpr RecField kEntField10{250, 10};
constexpr RecField kEntField4{260, 4};
constexpr RecField kEntDate4{264, 10};  // month/day/four-digit year
constexpr RecField kEntText5{274, 24};
constexpr RecField kEntField14{298, 14};
constexpr RecField kEntityFields[] = {
    kEntCode,  kEntType,  kEntName,  kEntName2,  kEntText,   kEntStatusText,
    kEntFedId, kEntDate1, kEntDate2, kEntText2,  kEntText3,  kEntText4,
    kEntField2, kEntField10, kEntField4, kEntDate4, kEntText5, kEntField14};

// StateRecord.
constexpr RecField kStCode{1, 2};
constexpr RecField kStName{3, 16};
constexpr RecField kStFlag{19, 1};

// GroupRecord.
constexpr RecField kGrpCode{1, 3};
constexpr RecField kGrpName{4, 50};
constexpr RecField kGrpFedDrive{54, 1};    // selector "HN"
constexpr RecField kGrpStateDrive{55, 1};  // selector "JR"
constexpr RecField kGrpChar{56, 1};        // selector "GP"
constexpr RecField kGrpText{57, 30};

// ParentRecord.
constexpr RecField kParStructure{1, 2};
constexpr RecField kParEntity{3, 3};
constexpr RecField kParParent{6, 3};  // three blanks = no parent
constexpr RecField kParStem1{9, 8};
constexpr RecField kParStem2{17, 8};
constexpr RecField kParLocks{25, 8};  // lock counters 1..8, one binary byte each
constexpr int kParKeyLen = 5;         // structure + entity

// SubsidiaryRecord.
constexpr RecField kSubStructure{1, 2};
constexpr RecField kSubParent{3, 3};
constexpr RecField kSubEntity{6, 3};

constexpr const char* kFederalStructure = "FD";
constexpr const char* kStateRootStructure = "SE";
constexpr const char* kNoParent = "   ";

// text cut or blank-padded to width.
std::string Fit(const std::string& text, int width);

// The bytes of a field (the record is treated as blank-padded when it is shorter).
std::string Field(const std::string& rec, RecField f);
// Stores text (cut or blank-padded to the field's width) into a field; the record is grown with
// blanks when it is shorter than the field's end.
void SetField(std::string& rec, RecField f, const std::string& text);

// A record of len bytes: rec cut or blank-padded.
std::string SizedRecord(const std::string& rec, int len);

// A new parent record: no parent, blank stems, all lock counters 0.
std::string MakeParentRecord(const std::string& structure, const std::string& entity);
// A subsidiary record (structure, parent, subsidiary).
std::string MakeSubRecord(const std::string& structure, const std::string& parent,
                          const std::string& sub);
// A state record from its three texts.
std::string MakeStateRecord(const std::string& code, const std::string& name,
                            const std::string& flag);
