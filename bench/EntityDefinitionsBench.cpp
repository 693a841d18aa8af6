// Reading entity definitions: a generated FGD file of 5,000 classes (each
// with base classes, a size, a colour, a description and keys of every
// type), the same number of QuakeEd blocks, and the shipped Quake file the
// editor reads at start, each read from disk into the process-wide table.
//
// Target: the 5,000-class FGD file in under 20 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "document/EntityDefinitionReader.h"
#include "document/EntityDefinitions.h"

namespace {

constexpr int kClasses = 5000;

std::string GeneratedFgd() {
    std::string text =
        "// generated for the benchmark\n"
        "@BaseClass = Named [ targetname(target_source) : \"Name\" : : \"What others call it\" ]\n"
        "@BaseClass = Targets [ target(target_destination) : \"Target\" : : \"Fired when it acts\"\n"
        "  killtarget(target_destination) : \"Kill target\" : : \"Removed when it acts\" ]\n"
        "@BaseClass = Skills [ spawnflags(flags) = [ 256 : \"Not in Easy\" : 0 512 : \"Not in Normal\" : 0\n"
        "  1024 : \"Not in Hard\" : 0 2048 : \"Not in Deathmatch\" : 0 ] ]\n";
    for (int i = 0; i < kClasses; ++i) {
        const std::string n = std::to_string(i);
        const bool solid = i % 4 == 0;
        text += solid ? "@SolidClass base(Named, Targets, Skills) color(0 128 200) = func_generated_" + n
                      : "@PointClass base(Named, Targets, Skills) size(-16 -16 -24, 16 16 40) color(220 0 0) "
                        "model({ \"path\" : \"progs/thing" +
                            n + ".mdl\" }) = thing_" + n;
        text += " :\n    \"Generated class number " + n +
                ", with a description\" +\n    \" that goes on over two lines.\"\n[\n";
        text += "    spawnflags(flags) = [ 1 : \"Ambush\" : 0 : \"Waits\" 2 : \"Deaf\" : 1 ]\n";
        text += "    speed(integer) : \"Speed\" : " + std::to_string(100 + i % 50) + " : \"Units per second\"\n";
        text += "    wait(float) : \"Wait\" : 0.5 : \"Seconds between\"\n";
        text += "    message(string) : \"Message\" : : \"Shown to the player\"\n";
        text +=
            "    sounds(choices) : \"Sounds\" : 0 =\n    [\n        0 : \"Silent\"\n        1 : \"Stone\"\n"
            "        2 : \"Metal\"\n        3 : \"Chain\"\n    ]\n";
        text += "    noise(sound) : \"Noise\" : \"misc/null.wav\"\n]\n\n";
    }
    return text;
}

std::string GeneratedQuakeEd() {
    std::string text;
    for (int i = 0; i < kClasses; ++i) {
        const std::string n = std::to_string(i);
        text += i % 4 == 0 ? "/*QUAKED func_generated_" + n + " (0 .5 .8) ? START_OPEN x DONT_LINK GOLD SILVER\n"
                           : "/*QUAKED thing_" + n + " (1 0 0) (-16 -16 -24) (16 16 40) AMBUSH\n";
        text += "Generated class number " + n + ".\n\"speed\" how fast it goes\n*/\n\nvoid() thing_" + n + " = {};\n";
    }
    return text;
}

// Writes the text beside the benchmark inputs and reads it into the table.
void ReadIntoTable(benchmark::State& state, const std::string& path) {
    size_t classes = 0;
    for (auto _ : state) {
        // The editor reads the table once; the one before is dropped untimed.
        state.PauseTiming();
        SetEntityDefinitions(EntityDefinitionTable());
        state.ResumeTiming();
        EntityDefinitionReader reader;
        reader.ReadFile(path);
        EntityDefinitionSet set = reader.Take();
        if (!set.problems.empty()) state.SkipWithError(set.problems[0].c_str());
        classes = set.classes.size();
        SetEntityDefinitions(EntityDefinitionTable(std::move(set.classes)));
    }
    SetEntityDefinitions(EntityDefinitionTable());
    state.counters["classes"] = static_cast<double>(classes);
}

std::string WriteInput(const std::string& name, const std::string& text) {
    const std::string path = std::string(VASP_BUILD_DIR) + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}

void BM_ReadFgd5000Classes(benchmark::State& state) {
    ReadIntoTable(state, WriteInput("bench-definitions.fgd", GeneratedFgd()));
}
BENCHMARK(BM_ReadFgd5000Classes)->Unit(benchmark::kMillisecond);

void BM_ReadQuakeEd5000Classes(benchmark::State& state) {
    ReadIntoTable(state, WriteInput("bench-definitions.qc", GeneratedQuakeEd()));
}
BENCHMARK(BM_ReadQuakeEd5000Classes)->Unit(benchmark::kMillisecond);

void BM_ReadShippedQuakeDefinitions(benchmark::State& state) {
    ReadIntoTable(state, std::string(VASP_ASSET_DIR) + "/quake.fgd");
}
BENCHMARK(BM_ReadShippedQuakeDefinitions)->Unit(benchmark::kMicrosecond);

}  // namespace
