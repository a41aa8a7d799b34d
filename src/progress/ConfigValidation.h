#pragma once
// The live-ops editor's names for the balance rules (progress/BalanceRules.h): the same checks the
// game runs on a downloaded and on a cached answer, so an edit the editor saves is one every game
// takes.
//
//   auto problems = bexmoor::ValidateConfigData("Bexmoor", R"({"TankSpeed":-1})");
//   // includes "Bexmoor: TankSpeed must be a finite number above 0 and at most 20 (got -1): ..."
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "progress/BalanceRules.h"

namespace bexmoor {

using ConfigValidationOptions = BalanceOptions;

// FindRecordProblems: the problems of one configuration's JSON text.
std::vector<std::string> ValidateConfigData(std::string_view ident, std::string_view jsonData,
                                            const ConfigValidationOptions& options = {});

// FindBalanceProblems: the problems of a whole set of configurations (ident -> JSON text).
std::vector<std::string> ValidateConfigSet(const ConfigTexts& dataByIdent, const ConfigValidationOptions& options = {});

// The problems of a configuration answer text ({"data": {key: {"ident", "projectIdent", "data"}}}):
// why it cannot be read, or the problems of the set it carries.
std::vector<std::string> ValidateConfigAnswer(std::string_view rawJson, const ConfigValidationOptions& options = {});

}  // namespace bexmoor
