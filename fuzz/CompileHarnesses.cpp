// Fuzz harnesses of the compile's readers: the compile profiles file and the
// pointfile a compiler leaves.
#include <cmath>
#include <string>

#include "document/PointFile.h"
#include "fuzz/FuzzHarness.h"
#include "fuzz/FuzzSupport.h"
#include "platform/CompileProfiles.h"

std::string FuzzCompileProfiles(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string text(reinterpret_cast<const char*>(data), size);
    CompileProfiles profiles;
    std::string error;
    const bool parsed = ParseCompileProfiles(text, "compile.cfg", profiles, error);
    // The file reads as the text does.
    const std::string path = WriteFuzzFile("compile.cfg", data, size);
    CompileProfiles read;
    std::string readError;
    const bool fromFile = ReadCompileProfiles(path, read, readError);
    if (fromFile != parsed || (fromFile && read.profiles.size() != profiles.profiles.size()))
        return "the file and its text read differently";
    if (!parsed) return error.rfind("compile.cfg line ", 0) == 0 ? "" : "a damaged file without its line: " + error;
    // Every step expands, word for word, however odd the map's path: a
    // variable never splits an argument or adds one.
    const CompileVariables variables = MakeCompileVariables(profiles, "/w/a \"b\"; c $x/my map.map", "/wad dir;`x`");
    for (const CompileProfile& profile : profiles.profiles)
        for (const std::vector<CompileStep>* steps : {&profile.steps, &profile.run})
            for (const CompileStep& step : *steps) {
                platform::ProcessRequest request;
                std::string why;
                if (!ExpandCompileStep(step, variables, profiles.settings, "/w", request, why)) {
                    if (why.find(" is empty: set ") == std::string::npos) return "a step that was read fails: " + why;
                    continue;
                }
                if (request.arguments.size() + 1 != step.words.size()) return "a step changed its argument count";
            }
    return {};
}

std::string FuzzPointFile(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string text(reinterpret_cast<const char*>(data), size);
    LeakTrail trail;
    std::string error;
    const bool parsed = ParsePointFile(text, "fuzz.pts", trail, error);
    if (parsed) {
        if (trail.points.empty()) return "a trail without points";
        for (const Vec3& point : trail.points)
            if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
                return "a point that is not finite";
    } else if (error.rfind("fuzz.pts", 0) != 0) {
        return "a message that does not name the file: " + error;
    }
    // The file reads as the text does.
    const std::string path = WriteFuzzFile("fuzz.pts", data, size);
    LeakTrail read;
    std::string readError;
    if (ReadPointFile(path, read, readError) != parsed || read.points.size() != (parsed ? trail.points.size() : 0))
        return "the file and its text read differently";
    return {};
}
