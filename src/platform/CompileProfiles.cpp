// Reading "compile.cfg" line by line, and replacing the variables of its
// steps with the values of one compile.
#include "platform/CompileProfiles.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/RegularFile.h"
#include "platform/RuntimeFiles.h"

namespace {

// Larger than any profile file a person writes; a bigger file is not one.
constexpr long kMaxProfileFileSize = 1 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool IsVariableName(const std::string& name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

bool IsBuiltInVariable(const std::string& name) {
    for (const char* builtIn : {kCompileVariableMap, kCompileVariableMapDir, kCompileVariableName, kCompileVariableBsp,
                                kCompileVariableWadDir})
        if (name == builtIn) return true;
    return false;
}

// A value as written: blanks around it dropped, and one pair of double
// quotes around the whole of it, which keeps blanks at its ends.
std::string ValueText(const std::string& text) {
    std::string value = Trim(text);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

// Splits a command into words as the header says; false with `error`.
bool SplitWords(const std::string& text, std::vector<std::string>& words, std::string& error) {
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                word += text[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (IsBlank(c)) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == '"') quoted = true;
            else word += c;
        }
    }
    if (quoted) {
        error = "a double quote is not closed";
        return false;
    }
    if (inWord) words.push_back(word);
    return true;
}

// Calls `use` for each variable the word names; false, with `error`, for a
// "${" that does not make one.
template <typename Use>
bool ForEachVariable(const std::string& word, std::string& error, Use use) {
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '$') continue;
        if (i + 1 < word.size() && word[i + 1] == '$') {
            ++i;
            continue;
        }
        if (i + 1 >= word.size() || word[i + 1] != '{') continue;  // a lone $ is itself
        const size_t close = word.find('}', i + 2);
        if (close == std::string::npos) {
            error = "\"${\" without a closing \"}\"";
            return false;
        }
        const std::string name = word.substr(i + 2, close - i - 2);
        if (!IsVariableName(name)) {
            error = "\"${" + name + "}\" is not a variable name";
            return false;
        }
        if (!use(name, i, close + 1)) return false;
        i = close;
    }
    return true;
}

class ProfileParser {
public:
    ProfileParser(const std::string& path, CompileProfiles& profiles, std::string& error)
        : path_(path), profiles_(profiles), error_(error) {}

    bool Parse(const std::string& text) {
        size_t start = 0;
        for (int32_t number = 1; start <= text.size(); ++number) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            line_ = number;
            if (!ParseLine(text.substr(start, end - start))) return false;
            start = end + 1;
        }
        return CheckVariables();
    }

private:
    bool Fail(int32_t line, const std::string& what) {
        error_ = path_ + " line " + std::to_string(line) + ": " + what;
        return false;
    }

    bool ParseLine(const std::string& raw) {
        if (raw.find('\0') != std::string::npos) return Fail(line_, "not a line of text");
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') return true;
        if (line[0] == '[') return ParseSection(line);
        const size_t blank = line.find_first_of(" \t");
        const std::string keyword = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? std::string() : Trim(line.substr(blank));
        if (keyword == "step" || keyword == "run") return ParseStep(keyword, rest);
        if (keyword == "work") return ParseWork(rest);
        const size_t equals = line.find('=');
        if (equals != std::string::npos) return ParseSetting(line, equals);
        return Fail(line_,
                    "\"" + line + "\" is not a setting (NAME = VALUE), a [profile NAME], a step, a run or a work line");
    }

    bool ParseSection(const std::string& line) {
        if (line.back() != ']') return Fail(line_, "a section line ends with \"]\"");
        const std::string inside = Trim(line.substr(1, line.size() - 2));
        if (inside.compare(0, 7, "profile") != 0 || (inside.size() > 7 && !IsBlank(inside[7])))
            return Fail(line_, "\"" + line + "\" is not a [profile NAME] line");
        const std::string name = Trim(inside.substr(7));
        if (name.empty()) return Fail(line_, "a profile needs a name: [profile NAME]");
        if (profiles_.Find(name)) return Fail(line_, "a second profile named \"" + name + "\"");
        CompileProfile profile;
        profile.name = name;
        profile.line = line_;
        profiles_.profiles.push_back(profile);
        return true;
    }

    bool ParseSetting(const std::string& line, size_t equals) {
        const std::string name = Trim(line.substr(0, equals));
        if (!profiles_.profiles.empty()) return Fail(line_, "settings come before the first [profile] line");
        if (!IsVariableName(name))
            return Fail(line_, "\"" + name + "\" is not a setting name (letters, digits and _, not first a digit)");
        if (IsBuiltInVariable(name)) return Fail(line_, "${" + name + "} is set by each compile, not by a setting");
        if (profiles_.settings.count(name)) return Fail(line_, "a second setting of \"" + name + "\"");
        profiles_.settings[name] = ExpandHomeFolder(ValueText(line.substr(equals + 1)));
        return true;
    }

    bool ParseWork(const std::string& rest) {
        const std::string folder = ValueText(rest);
        if (folder.empty()) return Fail(line_, "a work line names a folder: work DIR");
        if (profiles_.profiles.empty()) {
            if (profiles_.workLine) return Fail(line_, "a second work line for every profile");
            profiles_.work = folder;
            profiles_.workLine = line_;
        } else {
            CompileProfile& profile = profiles_.profiles.back();
            if (profile.workLine) return Fail(line_, "a second work line in profile \"" + profile.name + "\"");
            profile.work = folder;
            profile.workLine = line_;
        }
        return true;
    }

    bool ParseStep(const std::string& keyword, const std::string& rest) {
        if (profiles_.profiles.empty()) return Fail(line_, "a " + keyword + " line belongs to a [profile NAME]");
        const size_t colon = rest.find(':');
        if (colon == std::string::npos)
            return Fail(line_, "a " + keyword + " line reads " + keyword + " NAME: PROGRAM ARG...");
        CompileStep step;
        step.name = Trim(rest.substr(0, colon));
        step.line = line_;
        if (step.name.empty()) return Fail(line_, "a " + keyword + " needs a name before its \":\"");
        std::string problem;
        if (!SplitWords(rest.substr(colon + 1), step.words, problem)) return Fail(line_, problem);
        if (step.words.empty() || step.words[0].empty())
            return Fail(line_, keyword + " " + step.name + " names no program");
        CompileProfile& profile = profiles_.profiles.back();
        (keyword == "step" ? profile.steps : profile.run).push_back(step);
        return true;
    }

    // Every variable named is a setting or one a compile sets; a work folder
    // comes before the map's paths, so it may use only the settings and
    // ${name}.
    bool CheckVariables() {
        auto check = [&](const std::string& word, int32_t line, bool work) {
            std::string problem;
            const bool ok = ForEachVariable(word, problem, [&](const std::string& name, size_t, size_t) {
                if (profiles_.settings.count(name) || name == kCompileVariableName) return true;
                if (IsBuiltInVariable(name)) {
                    if (!work) return true;
                    problem = "a work folder cannot use ${" + name + "}, which depends on it";
                    return false;
                }
                problem = "unknown variable ${" + name + "} (not a setting of this file)";
                return false;
            });
            if (!ok) Fail(line, problem);
            return ok;
        };
        if (profiles_.workLine && !check(profiles_.work, profiles_.workLine, true)) return false;
        for (const CompileProfile& profile : profiles_.profiles) {
            if (profile.workLine && !check(profile.work, profile.workLine, true)) return false;
            for (const std::vector<CompileStep>* list : {&profile.steps, &profile.run})
                for (const CompileStep& step : *list)
                    for (const std::string& word : step.words)
                        if (!check(word, step.line, false)) return false;
        }
        return true;
    }

    const std::string& path_;
    CompileProfiles& profiles_;
    std::string& error_;
    int32_t line_ = 0;
};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

const CompileProfile* CompileProfiles::Find(const std::string& name) const {
    for (const CompileProfile& profile : profiles)
        if (strcasecmp(profile.name.c_str(), name.c_str()) == 0) return &profile;
    return nullptr;
}

bool ParseCompileProfiles(const std::string& text, const std::string& path, CompileProfiles& profiles,
                          std::string& error) {
    CompileProfiles read;
    read.path = path;
    ProfileParser parser(path, read, error);
    if (!parser.Parse(text)) return false;
    profiles = read;
    return true;
}

bool ReadCompileProfiles(const std::string& path, CompileProfiles& profiles, std::string& error) {
    OpenFailure failure;
    std::FILE* file = OpenRegularFile(path.c_str(), &failure);
    if (!file) {
        const bool missing = failure.error == ENOENT || failure.error == ENOTDIR;
        error = path + ": " + (missing ? "not found" : "not a plain file that can be read");
        return false;
    }
    std::string text;
    char buffer[16384];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        if (text.size() > static_cast<size_t>(kMaxProfileFileSize)) break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = path + ": cannot be read";
        return false;
    }
    if (text.size() > static_cast<size_t>(kMaxProfileFileSize)) {
        error = path + ": larger than " + std::to_string(kMaxProfileFileSize / 1024) + " KB, not a profile file";
        return false;
    }
    return ParseCompileProfiles(text, path, profiles, error);
}

CompileVariables MakeCompileVariables(const CompileProfiles& profiles, const std::string& exportedMap,
                                      const std::string& wadFolder) {
    CompileVariables variables(profiles.settings.begin(), profiles.settings.end());
    const std::string folder = FolderOf(exportedMap);
    std::string name = exportedMap.substr(exportedMap.find_last_of('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    variables[kCompileVariableMap] = exportedMap;
    variables[kCompileVariableMapDir] = folder;
    variables[kCompileVariableName] = name;
    variables[kCompileVariableBsp] = JoinPath(folder, name + ".bsp");
    variables[kCompileVariableWadDir] = wadFolder;
    return variables;
}

bool ExpandCompileWord(const std::string& word, const CompileVariables& variables,
                       const std::map<std::string, std::string>& settings, std::string& expanded, std::string& error) {
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c != '$' || i + 1 >= word.size() || (word[i + 1] != '$' && word[i + 1] != '{')) {
            out += c;  // a lone $ is itself
            continue;
        }
        if (word[i + 1] == '$') {
            out += '$';
            ++i;
            continue;
        }
        const size_t close = word.find('}', i + 2);
        if (close == std::string::npos) {
            error = "\"${\" without a closing \"}\"";
            return false;
        }
        const std::string name = word.substr(i + 2, close - i - 2);
        const auto found = variables.find(name);
        if (found == variables.end()) {
            error = "unknown variable ${" + name + "}";
            return false;
        }
        if (found->second.empty() && settings.count(name)) {
            error = "${" + name + "} is empty: set " + name + " = ... in compile.cfg";
            if (name == kCompileGameFolderSetting) error += ", or QuakeDir in vasp.cfg";
            return false;
        }
        // The value goes in as it is: it never splits the word or starts another.
        out += found->second;
        i = close;
    }
    expanded = out;
    return true;
}

bool ExpandCompileStep(const CompileStep& step, const CompileVariables& variables,
                       const std::map<std::string, std::string>& settings, const std::string& workFolder,
                       platform::ProcessRequest& request, std::string& error) {
    request = platform::ProcessRequest{};
    request.workFolder = workFolder;
    for (size_t i = 0; i < step.words.size(); ++i) {
        std::string word, problem;
        if (!ExpandCompileWord(step.words[i], variables, settings, word, problem)) {
            error = "step " + step.name + ": " + problem;
            return false;
        }
        if (i == 0) request.program = word;
        else request.arguments.push_back(word);
    }
    if (request.program.empty()) {
        error = "step " + step.name + ": names no program";
        return false;
    }
    return true;
}

std::string ExpandHomeFolder(const std::string& path) {
    if (path.compare(0, 2, "~/") != 0 && path != "~") return path;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return path;
    return std::string(home) + path.substr(1);
}

void UseQuakeDirAsGameFolder(CompileProfiles& profiles, const std::string& quakeDir) {
    const auto setting = profiles.settings.find(kCompileGameFolderSetting);
    if (setting == profiles.settings.end() || !setting->second.empty()) return;
    std::string folder = ExpandHomeFolder(Trim(quakeDir));
    if (folder.empty()) return;
    // The tools run in the work folder: a relative name counts from the
    // editor's own folder, as its other settings do.
    if (folder[0] != '/') {
        char here[4096];
        if (::getcwd(here, sizeof here) != nullptr) folder = JoinPath(here, folder);
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const size_t slash = folder.find_last_of('/');
    if (strcasecmp(folder.c_str() + slash + 1, "id1") == 0) folder = slash == 0 ? "/" : folder.substr(0, slash);
    setting->second = folder;
}

std::string DefaultCompileWorkFolder(const std::string& name) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::string root;
    // Relative values are ignored, as the base directory rules say.
    if (cache && cache[0] == '/') root = cache;
    else if (home && home[0] == '/') root = JoinPath(home, ".cache");
    else root = "/tmp/vasp-" + std::to_string(::getuid());
    return JoinPath(JoinPath(root, "vasp-compile"), name);
}
