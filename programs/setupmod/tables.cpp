/*
 * Keeps the fixed rows for states and modules and copies them into the one shared SetupTables that
 * Tables() returns. Both tables are empty until FillArrays runs and empty again after
 * ResetSetupTables, so FillArrays has to come before any lookup. State names are brought to a
 * fixed width on the way; module rows are copied as they stand.
 */
#include "programs/setupmod/tables.h"

#include "lib/system/trace.h"

namespace {

// Slots follow row order, and the 59 rows here leave one blank slot out of kStateSlots. A row put
// in the middle shifts the slot of every later state, and more than 60 rows would push the table
// past kStateSlots.
const TableRow kStates[] = {
    {"AL", "Alabama"},        {"AK", "Alaska"},         {"AZ", "Arizona"},
    {"AR", "Arkansas"},       {"CA", "California"},     {"CO", "Colorado"},
    {"CT", "Connecticut"},    {"DE", "Delaware"},       {"DC", "District of Columbia"},
    {"EP", "Expatriate"},     {"FL", "Florida"},        {"GA", "Georgia"},
    {"HI", "Hawaii"},         {"ID", "Idaho"},          {"IL", "Illinois"},
    {"IN", "Indiana"},        {"IA", "Iowa"},           {"KS", "Kansas"},
    {"KY", "Kentucky"},       {"LA", "Louisiana"},      {"ME", "Maine"},
    {"MD", "Maryland"},       {"MA", "Massachusetts"},  {"MI", "Michigan"},
    {"MN", "Minnesota"},      {"MS", "Mississippi"},    {"MO", "Missouri"},
    {"MT", "Montana"},        {"NE", "Nebraska"},       {"NV", "Nevada"},
    {"NH", "New Hampshire"},  {"NJ", "New Jersey"},     {"NM", "New Mexico"},
    {"NY", "New York"},       {"NC", "North Carolina"}, {"ND", "North Dakota"},
    {"OH", "Ohio"},           {"OK", "Oklahoma"},       {"OR", "Oregon"},
    {"PA", "Pennsylvania"},   {"RI", "Rhode Island"},   {"SC", "South Carolina"},
    {"SD", "South Dakota"},   {"WG", "Quellin"},        {"TN", "Tennessee"},
    {"TX", "Texas"},          {"UT", "Utah"},           {"VT", "Vermont"},
    {"VA", "Virginia"},       {"WA", "Washington"},     {"WV", "West Virginia"},
    {"WI", "Wisconsin"},      {"WY", "Wyoming"},        {"PR", "Puerto Rico"},
    {"NN", "New York (NR)"},  {"EO", "Exempt Organization"}, {"PF", "Private Foundation"},
    {"UB", "Unrelated Bus Income"}, {"CH", "Charitable Trust"},
};

// Rows 07, 10, 12, 14, 18 and 19 are the access modules for other firms' accounting packages.
const TableRow kModules[] = {
    {"01", "Vorne Electronic Filing Module"},
    {"03", "Vorne Client Data Organizer"},
    {"04", "Vorne Access Module"},
    {"06", "Vorne/Ledgerview Import"},
    {"07", "Vorne/Tallbrook Ledger Access"},
    {"10", "Vorne/Ambergate Books Access"},
    {"12", "Vorne/Corliss Accounts Access"},
    {"13", "Vorne/Orrin Bridge"},
    {"14", "Vorne/Pennick General Ledger Access"},
    {"15", "Vorne Export Module"},
    {"16", "Vorne/Hourmark Bridge"},
    {"17", "Vorne Interproduct Bridge"},
    {"18", "Vorne/Stavely Ledger Access"},
    {"19", "Vorne/Marrow Accounts Access"},
};

// Cuts a longer text and pads a shorter one with blanks: Fit("Ohio", 20) is the name and 16
// blanks, while "District of Columbia" fills its 20 exactly.
std::string Fit(const std::string& s, size_t width) {
  std::string v = s.substr(0, width);
  v.resize(width, ' ');
  return v;
}

}  // namespace

SetupTables& Tables() {
  static SetupTables t;
  return t;
}

void ResetSetupTables() { Tables() = SetupTables{}; }

void FillArrays() {
  Trace().ProcTraceName = "SETUPMOD/FillArrays";
  if (Trace().TraceLevel > 0) ProcTrace();
  SetupTables& t = Tables();
  // Emptied first, so a second call rebuilds the table instead of adding to the rows already
  // there.
  t.StateTable.clear();
  for (const TableRow& r : kStates) t.StateTable.push_back({r.code, Fit(r.name, kStateNameWidth)});
  while (t.StateTable.size() < static_cast<size_t>(kStateSlots))
    t.StateTable.push_back({Fit("", kStateCodeWidth), Fit("", kStateNameWidth)});
  t.ModuleTable.assign(std::begin(kModules), std::end(kModules));
}
