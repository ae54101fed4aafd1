// Request checks before a request is handed to calculation: whether the state supports the
// calculation kind, whether the entity's calculation logic files exist, and whether the entity
// has tax data for the calculation. Each may change the request's status letter from "N" to the
// letter of its failure and returns an error status.
#pragma once
#include <string>

inline constexpr char kReqCheckModuleName[] = "MCRUNNER";
inline constexpr char kTaxDataCheckModuleName[] = "PNChkTds";

// kind: options position 12. "X"/"Y" with no extension support gives "X", "V" with no
// ES-voucher support gives "V"; a state missing from the list passes.
int CheckStateCalc(std::string& status, const std::string& state, const std::string& kind);

// consolidated: options position 2. missing receives "* " + name + " *" for each missing
// logic file.
int CheckForSpecLogic(std::string& status, const std::string& entity, const std::string& state,
                      const std::string& consolidated, std::string& missing);

// The current entity and state (fields 3, 17, 18): status "N" when tax data is found, else "D".
int CheckForData(std::string& status, const std::string& kind);
