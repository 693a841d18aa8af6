// The table of fuzz harnesses and their names.
#include "fuzz/FuzzHarness.h"

const std::vector<FuzzHarness>& FuzzHarnesses() {
    static const std::vector<FuzzHarness> harnesses = {
        {"map_import", FuzzMapImport},
        {"vsp_load", FuzzMapFileLoad},
        {"wad", FuzzWad},
        {"pcx", FuzzPcx},
        {"settings", FuzzSettings},
        {"font", FuzzFont},
        {"entity_classes", FuzzEntityClasses},
        {"compile_profiles", FuzzCompileProfiles},
        {"pointfile", FuzzPointFile},
        {"entity_definitions", FuzzEntityDefinitions},
        {"edit_script", FuzzEditScript},
        {"clipboard_paste", FuzzClipboardPaste},
        {"import_roundtrip", FuzzImportRoundTrip},
        {"vsp_roundtrip", FuzzMapFileRoundTrip},
        {"recent_maps", FuzzRecentMaps},
        {"autosave_folder", FuzzAutosaveFolder},
    };
    return harnesses;
}

const FuzzHarness* FindFuzzHarness(const std::string& name) {
    // Compares characters, not pointers, and the match must be exact, including case. The few
    // entries make a linear search enough.
    for (const FuzzHarness& harness : FuzzHarnesses())
        if (name == harness.name) return &harness;
    return nullptr;
}
