// Field access on the current tax-data record: reading a field as text, reading a whole screen,
// storing a text with the conversion rules of the field's type, building the empty record of a
// new guide and keeping a guide's key in line with its screen's key fields.
#pragma once
#include <string>
#include <vector>

#include "lib/taxdata/records.h"

// Conversion results of PutFld (and -100 of both).
constexpr int kFldNoSuchField = -100;  // also a definition that lies outside the record
constexpr int kFldNotANumber = -101;
constexpr int kFldTooLarge = -102;
constexpr int kFldTruncated = -108;
constexpr int kFldRounded = -109;

// Bytes the field takes in the record.
int LocateField(const FieldDef& def);
int LocateField(const std::vector<FieldDef>& fields, int index);  // index from 1

// mode 0 addresses the screen's own fields (1..fieldCount), any other mode its extra fields.
int GetFld(const ScreenHeader& header, const std::vector<FieldDef>& fields, int mode,
           int fieldNo, std::string& value);
int PutFld(const ScreenHeader& header, const std::vector<FieldDef>& fields, int mode,
           int fieldNo, const std::string& value);
// values(1..n) are values[0..n-1]; total is the sum of the fields counted towards it.
int GetScreenValues(const ScreenHeader& header, const std::vector<FieldDef>& fields, int mode,
                    std::vector<std::string>& values, double& total);

int BuildBlankDataRecord(BEGuide& guide, const ScreenHeader& header,
                         const std::vector<FieldDef>& fields);
int UpdateKeyFields(BEGuide& guide, std::string& entity, int screenNo, std::string& state,
                    const ScreenHeader& header, const std::vector<FieldDef>& fields);
