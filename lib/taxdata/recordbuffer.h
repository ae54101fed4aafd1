// The engine's current tax-data record (guide head + values), shared by the guide reads and
// writes and the field functions, and the two selectors taken from the entity record.
#pragma once
#include <string>

#include "lib/taxdata/records.h"

// Filled by a full guide read, read and changed by the field functions, written by PutBEGuide.
std::string& BERecordBuffer();

// The value-format selector (numeric value of the entity record's character at offset 269),
// that character itself, and the AP bit selector (code of the character at offset 400).
int ValueFormatSelector();
std::string EntityFormatChar();
int APBitSelector();
// Takes the selectors from an entity record (what GetBEData does after its read).
void SetEntitySelectors(const std::string& entityRecord);

// The key and guide fields of guide into positions 1-85 of BERecordBuffer (17-18 untouched).
int PackBEGuide(const BEGuide& guide);

void ResetRecordBufferState();
