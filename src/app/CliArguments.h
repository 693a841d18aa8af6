// Number and file arguments of the command line's options, shared by its commands.
#pragma once

#include <cstdint>
#include <string>

// A finite number and nothing else; false otherwise.
bool ParseFloat(const std::string& text, float& value);
// Exactly `count` numbers separated by commas ("X,Y,Z").
bool ParseFloats(const std::string& text, float* values, int count);
// A whole number from `minimum` to `maximum`, digits only.
bool ParseCount(const std::string& text, int32_t minimum, int32_t maximum, int32_t& value);

// "-" names no file here: the commands neither read standard input nor write
// their files to standard output. The usage problem to report for it.
inline bool IsStandardStreamName(const std::string& text) { return text == "-"; }
constexpr const char* kStandardStreamProblem =
    "\"-\" (standard input or output) is not supported; name a file (./- for a file called -)";
