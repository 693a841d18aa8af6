// Parsing of the command line's number arguments.
#include "app/CliArguments.h"

#include <cmath>
#include <cstdlib>

// Turns the text of one option value into numbers and refuses anything left over. ParseFloats cuts
// its text at the commas and hands each part to ParseFloat, while ParseCount works alone on
// digits. ParseFloat and ParseCount leave the target untouched on failure.
bool ParseFloat(const std::string& text, float& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const float parsed = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || *end != 0 || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

// Numbers before a bad part are already stored when this returns false.
bool ParseFloats(const std::string& text, float* values, int count) {
    size_t start = 0;
    for (int i = 0; i < count; ++i) {
        const size_t comma = text.find(',', start);
        const bool last = i == count - 1;
        // With count 3, "1,2" fails at the second number and "1,2,3,4" at the third.
        if (last != (comma == std::string::npos)) return false;
        const std::string part = text.substr(start, last ? std::string::npos : comma - start);
        if (!ParseFloat(part, values[i])) return false;
        start = comma + 1;
    }
    return true;
}

bool ParseCount(const std::string& text, int32_t minimum, int32_t maximum, int32_t& value) {
    // Ten digits at most, so the value cannot overflow before the range check.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const long long parsed = std::atoll(text.c_str());
    if (parsed < minimum || parsed > maximum) return false;
    value = static_cast<int32_t>(parsed);
    return true;
}
