// The parameter (AP) tables of a state: one 8900-byte file per state listing, for each screen
// and type code, the AP index and AP value, and per AP index its text, flag byte and form code.
// The tables of one state are held at a time.
#pragma once
#include <string>

constexpr int kAPFileSize = 8900;
constexpr int kAPEntries = 300;  // (screen, type code) entries
constexpr int kAPIndexes = 200;  // AP indexes with text, flags and form code

void ResetAPTableState();

// The AP file name of a state: home directory + manager code + state + "AP" + suffix + variant.
std::string APFileName(const std::string& state);

// Loads the tables of state unless they are the ones held. 0 or a run-time error number; a
// state whose file could not be read is not remembered, so the next call tries again.
int LoadAPFile(const std::string& state);

// The AP entry of a screen and type code, honouring the AP bit selector. 0, -1 not found, or
// the load status.
int FindAPScreen(const std::string& state, int& apIndex, int screenNo, const std::string& type,
                 int& apValue);
// text := the AP text right-trimmed, formId := state + form code; -1 outside 1..200.
int GetAPEntry(const std::string& state, int apIndex, std::string& text, std::string& formId);

int NextScreenEntry(const std::string& state, int screen, int& pos, std::string& type,
                    std::string& text, int& apIndex);
int NextFlaggedAPEntry(const std::string& state, int bit, int& index, std::string& text,
                       std::string& formId);
int NextAPIndexScreen(const std::string& state, int apIndex, std::string& type, int& screen);
int FindAPValue(const std::string& state, int value, std::string& apIndex, int& screen,
                std::string& type);
int FindAPForm(const std::string& state, int& index, std::string& formId, std::string& text);
