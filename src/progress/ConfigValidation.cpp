#include "progress/ConfigValidation.h"

#include <exception>

namespace bexmoor {

std::vector<std::string> ValidateConfigData(std::string_view ident, std::string_view jsonData,
                                            const ConfigValidationOptions& options) {
    return FindRecordProblems(ident, jsonData, options);
}

std::vector<std::string> ValidateConfigSet(const ConfigTexts& dataByIdent, const ConfigValidationOptions& options) {
    return FindBalanceProblems(dataByIdent, options);
}

std::vector<std::string> ValidateConfigAnswer(std::string_view rawJson, const ConfigValidationOptions& options) {
    ConfigTexts texts;
    try {
        texts = ReadAnswerTexts(rawJson);
    } catch (const std::exception& e) {
        return {std::string("the answer is unreadable: ") + e.what()};
    }
    return FindBalanceProblems(texts, options);
}

}  // namespace bexmoor
