// Writes the benchmark input files into a folder, for timing `vasp` itself:
//   vasp_bench_inputs DATA_FOLDER OUT_FOLDER
// DATA_FOLDER holds the shared Quake maps (maps/) and WADs (gfx/).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchInputs.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vasp_bench_inputs DATA_FOLDER OUT_FOLDER\n");
        return 2;
    }
    // The maps name the WAD by its full path, so that they can be read from anywhere.
    char* folder = realpath(argv[1], nullptr);
    if (!folder) {
        std::fprintf(stderr, "vasp_bench_inputs: %s: no such folder\n", argv[1]);
        return 1;
    }
    const std::string data = folder;
    std::free(folder);
    const std::string out = std::string(argv[2]) + "/";
    using namespace benchinputs;
    struct Step {
        const char* file;
        bool ok;
    };
    const Step steps[] = {
        {"world20mb.map", WriteWorldMap(data + "/maps", out + "world20mb.map", 20000000, data + "/gfx/base.wad")},
        {"world-two-copies.map",
         WriteWorldMap(data + "/maps", out + "world-two-copies.map", 40000000, data + "/gfx/base.wad", 65536)},
        {"brush-entities.vsp", WriteBrushEntitiesVsp(out + "brush-entities.vsp", 100000)},
        {"one-owner.vsp", WriteOneOwnerVsp(out + "one-owner.vsp", 200000, 100000)},
        {"many-keys.map", WriteManyKeysMap(out + "many-keys.map", 100000)},
        {"many-entities.map", WriteManyEntitiesMap(out + "many-entities.map", 100000, 1000)},
        {"qentity.lst", WriteClassList(out + "qentity.lst", 1000000, 1000)},
        {"aliased-256.wad", WriteAliasedWad(out + "aliased-256.wad", 20000, 256)},
        {"aliased-textures.map",
         WriteAliasedTexturesMap(out + "aliased-textures.map", 3334, 20000, out + "aliased-256.wad")},
        {"aliased-16.wad", WriteAliasedWad(out + "aliased-16.wad", 500000, 16)},
        {"many-planes.map", WriteManyPlanesMap(out + "many-planes.map", 32000)},
    };
    int failed = 0;
    for (const Step& step : steps) {
        std::printf("%s %s\n", step.ok ? "wrote" : "FAILED", step.file);
        failed += step.ok ? 0 : 1;
    }
    return failed ? 1 : 0;
}
