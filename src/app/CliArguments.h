// Number arguments of the command line's options, shared by its commands.
#pragma once

#include <cstdint>
#include <string>

// A finite number and nothing else; false otherwise.
bool ParseFloat(const std::string& text, float& value);
// Exactly `count` numbers separated by commas ("X,Y,Z").
bool ParseFloats(const std::string& text, float* values, int count);
// A whole number from `minimum` to `maximum`, digits only.
bool ParseCount(const std::string& text, int32_t minimum, int32_t maximum, int32_t& value);
