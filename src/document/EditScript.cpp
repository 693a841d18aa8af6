// Reading edit scripts into commands, finding each command's row of the
// table and running the commands in order.
#include "document/EditScript.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

namespace {

std::vector<std::string> SplitWords(const char* text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The command with the arguments its row takes, as the usage shows it.
std::string Usage(const ScriptCommandRow& row) {
    std::string usage = row.name;
    if (row.parameters[0]) usage += std::string(" ") + row.parameters;
    return usage;
}

// The row whose name is the longest run of leading words of the command
// (ignoring case), and how many words that name has; null when none.
const ScriptCommandRow* FindRow(const std::vector<std::string>& words, size_t& nameWords) {
    const ScriptCommandRow* found = nullptr;
    nameWords = 0;
    for (const ScriptCommandRow& row : ScriptCommands()) {
        const std::vector<std::string> name = SplitWords(row.name);
        if (name.size() > words.size() || name.size() <= nameWords) continue;
        bool matches = true;
        for (size_t i = 0; i < name.size() && matches; ++i)
            matches = strcasecmp(name[i].c_str(), words[i].c_str()) == 0;
        if (!matches) continue;
        found = &row;
        nameWords = name.size();
    }
    return found;
}

// What to say of a command no row has: the commands that begin with its
// first word, when there are any ("select all, select none, ...").
std::string UnknownCommand(const std::vector<std::string>& words) {
    std::string family;
    for (const ScriptCommandRow& row : ScriptCommands()) {
        const std::vector<std::string> name = SplitWords(row.name);
        if (name.size() < 2 || strcasecmp(name[0].c_str(), words[0].c_str()) != 0) continue;
        family += (family.empty() ? "" : ", ") + Usage(row);
    }
    if (family.empty()) return "unknown command \"" + words[0] + "\"";
    const std::string text = words.size() > 1 ? words[0] + " " + words[1] : words[0];
    return "unknown command \"" + text + "\" (" + family + ")";
}

}  // namespace

bool ParseScript(const std::string& text, ScriptNumbering numbering, int32_t& number,
                 std::vector<ScriptCommand>& commands, ScriptProblem& problem) {
    ScriptCommand command;
    std::string word;
    bool wordOpen = false;  // a word has begun (a quote alone begins an empty one)
    bool quoted = false;
    bool comment = false;
    command.line = number;

    auto endWord = [&] {
        if (wordOpen) command.words.push_back(word);
        word.clear();
        wordOpen = false;
    };
    auto endCommand = [&] {
        endWord();
        if (!command.words.empty()) commands.push_back(command);
        command.words.clear();
        comment = false;
    };
    // A piece ends at ";" (on the command line) or at a line end; the next
    // command starts in the next one.
    auto nextPiece = [&] {
        ++number;
        command.line = number;
    };

    for (const char c : text) {
        const bool pieceEnd = c == ';' && numbering == ScriptNumbering::Pieces;
        if (comment) {
            if (c == '\n' || pieceEnd) {
                endCommand();
                nextPiece();
            }
            continue;
        }
        if (quoted) {
            if (c == '\n') {
                problem = {command.line, "a double quote is not closed"};
                return false;
            }
            if (c == '"') quoted = false;
            else word += c;
            continue;
        }
        if (c == '"') {
            quoted = true;
            wordOpen = true;
        } else if (IsBlank(c)) {
            endWord();
        } else if (c == '\n' || c == ';') {
            endCommand();
            if (c == '\n' || pieceEnd) nextPiece();
        } else if (c == '#' && !wordOpen && command.words.empty()) {
            comment = true;
        } else {
            word += c;
            wordOpen = true;
        }
    }
    if (quoted) {
        problem = {command.line, "a double quote is not closed"};
        return false;
    }
    endCommand();
    ++number;
    return true;
}

std::string ScriptCommandList(const std::string& indent) {
    // The summaries start in one column, after the usages that fit before
    // it; a longer usage has its summary on the next line.
    constexpr size_t kWidestInColumn = 32;
    size_t width = 0;
    for (const ScriptCommandRow& row : ScriptCommands())
        if (Usage(row).size() <= kWidestInColumn) width = std::max(width, Usage(row).size());
    std::string list;
    for (const ScriptCommandRow& row : ScriptCommands()) {
        const std::string usage = Usage(row);
        if (usage.size() > width) list += indent + usage + "\n" + indent + std::string(width + 2, ' ');
        else list += indent + usage + std::string(width + 2 - usage.size(), ' ');
        list += row.summary + std::string("\n");
    }
    return list;
}

std::string RunScriptCommand(EditSession& session, const std::vector<std::string>& words) {
    if (words.empty()) return {};
    size_t nameWords = 0;
    const ScriptCommandRow* row = FindRow(words, nameWords);
    if (!row) return UnknownCommand(words);
    const std::vector<std::string> arguments(words.begin() + static_cast<std::ptrdiff_t>(nameWords), words.end());
    // Parameters in brackets ("[T]") may be left out, from the last.
    size_t wanted = 0, optional = 0;
    for (const std::string& parameter : SplitWords(row->parameters)) ++(parameter[0] == '[' ? optional : wanted);
    if (arguments.size() < wanted || arguments.size() > wanted + optional) {
        const size_t most = wanted + optional;
        if (most == 0) return std::string(row->name) + " takes no arguments";
        std::string count = std::to_string(wanted);
        if (optional == 1) count += " or " + std::to_string(most);
        else if (optional > 1) count += " to " + std::to_string(most);
        const bool one = most == 1 && optional == 0;
        return std::string(row->name) + " takes " + count + (one ? " argument: " : " arguments: ") + Usage(*row);
    }
    return row->run(session, arguments);
}

bool RunScript(EditSession& session, const std::vector<ScriptCommand>& commands, ScriptProblem& problem) {
    for (const ScriptCommand& command : commands) {
        std::string message = RunScriptCommand(session, command.words);
        if (message.empty()) continue;
        problem = {command.line, std::move(message)};
        return false;
    }
    return true;
}

bool ParseScriptNumber(const std::string& text, float& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes no plus sign: one is allowed before the digits.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '+' || *begin == '-')) return false;
    }
    if (begin == end) return false;
    float parsed = 0.0f;
    const std::from_chars_result result = std::from_chars(begin, end, parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}
