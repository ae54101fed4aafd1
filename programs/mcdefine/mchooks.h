// MCDEFINE's form and list hooks: the header and sequence forms' keys and checks, and the
// option screens' rules (the option screens' own hooks are the program's).
#pragma once
#include <string>
#include <vector>

#include "lib/ui/formedit.h"
#include "lib/ui/picklist.h"

void McFieldEnter(const std::string& formId, std::vector<FieldPosition>& positions,
                  std::vector<std::string>& values, std::vector<std::string>& pictures,
                  int& key, int& field, int& status);
void McFieldExit(const std::string& formId, std::vector<FieldPosition>& positions,
                 std::vector<std::string>& values, std::vector<std::string>& pictures, int& key,
                 int& field, int& status);
void McFormAccept(const std::string& formId, std::vector<FieldPosition>& positions,
                  std::vector<std::string>& values, std::vector<std::string>& pictures,
                  int& key, int& field, int& status);
int McAfterSelectKey(std::string& code, ListControl& lc, int& flag);

// The entity selector as stored: codes right-justified with "_", "*" forms blank-padded with
// every character but "*" blanked. False for an empty value.
bool NormaliseSelector(const std::string& typed, std::string& selector);
