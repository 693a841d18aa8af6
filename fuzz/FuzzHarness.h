// The fuzz harnesses: one entry point per reader and per round trip, shared by
// the libFuzzer executables (fuzz/FuzzerMain.cpp) and the regression test of
// the ordinary build, which feeds them the seeds and the inputs that once failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Runs one input. Empty when every property the harness checks held;
// otherwise what went wrong (a round trip that changed something, a file the
// editor wrote that it cannot read back). Memory faults, undefined behaviour
// and leaks are left to the sanitizers.
using FuzzEntry = std::string (*)(const uint8_t* data, size_t size);

struct FuzzHarness {
    const char* name;  // also the folder of its seeds (fuzz/corpus/) and regressions (fuzz/regressions/)
    FuzzEntry run;
};

// Every harness, in a fixed order.
const std::vector<FuzzHarness>& FuzzHarnesses();
// The harness of that name; null when there is none.
const FuzzHarness* FindFuzzHarness(const std::string& name);

// The entry points, one per file they read.
std::string FuzzMapImport(const uint8_t* data, size_t size);
std::string FuzzMapFileLoad(const uint8_t* data, size_t size);
std::string FuzzWad(const uint8_t* data, size_t size);
std::string FuzzPcx(const uint8_t* data, size_t size);
std::string FuzzSettings(const uint8_t* data, size_t size);
std::string FuzzFont(const uint8_t* data, size_t size);
std::string FuzzEntityClasses(const uint8_t* data, size_t size);
std::string FuzzCompileProfiles(const uint8_t* data, size_t size);
std::string FuzzPointFile(const uint8_t* data, size_t size);
std::string FuzzEntityDefinitions(const uint8_t* data, size_t size);
// An edit script run on a small map: undoing every step it made gives the
// map back.
std::string FuzzEditScript(const uint8_t* data, size_t size);
// Clipboard text pasted into a small map: a refusal changes nothing, a
// paste is one step, and the editor's text of what was pasted pastes again.
std::string FuzzClipboardPaste(const uint8_t* data, size_t size);
// The recent maps list; the session markers, map notes and file names of
// the autosave folder.
std::string FuzzRecentMaps(const uint8_t* data, size_t size);
std::string FuzzAutosaveFolder(const uint8_t* data, size_t size);
// Import, save as .vsp, load, export, import: the counts stay the same.
std::string FuzzImportRoundTrip(const uint8_t* data, size_t size);
// Load a .vsp and save it, load and save that twice more: the first and the
// third save are the same bytes, and the export of the loaded map imports.
std::string FuzzMapFileRoundTrip(const uint8_t* data, size_t size);
