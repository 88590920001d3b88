// SPDX-License-Identifier: MIT
#include "calc/calc.h"

namespace skarvel {

namespace {
std::string ConversionMessage(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    return message;
}
} // namespace

ConversionError::ConversionError(std::string_view text)
    : CalcError(ConversionMessage(text)), text_(text) {}

InvalidOperationError::InvalidOperationError() : CalcError("Invalid floating point operation") {}

OverflowError::OverflowError() : CalcError("Floating point overflow") {}

DivisionByZeroError::DivisionByZeroError() : CalcError("Floating point division by zero") {}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // Compared as unsigned bytes: a message ending in a UTF-8 sequence also
    // sorts after ".".
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace skarvel
