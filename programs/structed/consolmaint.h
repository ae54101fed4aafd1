// STRUCTED's screens: the parents screen (a form over the inline list of the structure's
// parents), the subsidiaries screen of one parent, and the program's start and end with the
// structure locks. The program's form and list hooks are ordinary functions here; wiring.cpp
// connects them to the library.
#pragma once
#include <string>
#include <vector>

#include "lib/ui/formedit.h"
#include "lib/ui/picklist.h"

// The whole program: open, load, lock, edit, unlock, close, run the manager's driver. Returns
// the exit code when the driver cannot be run.
int ConsolMaint();

// The hooks.
void StructedFieldEnter(const std::string& formId, std::vector<FieldPosition>& positions,
                        std::vector<std::string>& values, std::vector<std::string>& pictures,
                        int& key, int& field, int& status);
void StructedFieldExit(const std::string& formId, std::vector<FieldPosition>& positions,
                       std::vector<std::string>& values, std::vector<std::string>& pictures,
                       int& key, int& field, int& status);
int StructedBeforeSelectKey(std::string& code, ListControl& lc, int& flag);
int StructedAfterSelectKey(std::string& code, ListControl& lc, int& flag);
