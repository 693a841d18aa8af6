// Costs of the texture files: resampling thumbnails, decoding a PCX image and
// resolving every texture of a real wad.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "texture/TextureLibrary.h"
#include "texture/WadDirectory.h"

namespace {

void BM_ResampleTexture(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    std::vector<uint8_t> source(static_cast<size_t>(side) * side);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        Texture texture;
        texture.width = texture.height = side;
        texture.pixels = new uint8_t[source.size()];
        std::memcpy(texture.pixels, source.data(), source.size());
        ResampleTexture(&texture, 64, 64, 1);
        benchmark::DoNotOptimize(texture.pixels);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResampleTexture)->Arg(256)->Arg(64);

void BM_ReadPcx(benchmark::State& state) {
    const std::string path = std::string(VASP_ASSET_DIR) + "/default.t3d";
    for (auto _ : state) {
        uint8_t* pixels = nullptr;
        int32_t width = 0, height = 0;
        benchmark::DoNotOptimize(ReadPcx(path.c_str(), pixels, width, height));
        delete[] pixels;
    }
}
BENCHMARK(BM_ReadPcx);

void BM_LoadEveryWadTexture(benchmark::State& state) {
    const std::string wad = std::string(VASP_SHARED_DATA_DIR) + "/gfx/base.wad";
    std::vector<WadTextureInfo> textures;
    std::string error;
    if (!ListWadTextures(wad.c_str(), textures, error)) {
        state.SkipWithError("no shared Quake data");
        return;
    }
    for (auto _ : state) {
        TextureLibrary library;
        for (const WadTextureInfo& info : textures)
            benchmark::DoNotOptimize(library.LoadWadTexture(wad.c_str(), info.name.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(textures.size()));
}
BENCHMARK(BM_LoadEveryWadTexture)->Unit(benchmark::kMillisecond);

// The wad a shared map names and the distinct texture names of its brush
// faces, in order of first use: what an import resolves.
struct MapTextures {
    std::string wad;
    std::vector<std::string> names;
};

MapTextures TexturesOfMap(const std::string& mapName) {
    MapTextures result;
    std::ifstream in(std::string(VASP_SHARED_DATA_DIR) + "/maps/" + mapName);
    std::string line;
    while (std::getline(in, line)) {
        if (result.wad.empty() && line.rfind("\"wad\"", 0) == 0) {
            const size_t open = line.find('"', 5), close = line.rfind('"');
            if (open != std::string::npos && close > open) result.wad = line.substr(open + 1, close - open - 1);
        }
        if (line.empty() || line[0] != '(') continue;
        // Three points in parentheses, then the texture name.
        size_t at = 0;
        for (int i = 0; i < 3 && at != std::string::npos; ++i) at = line.find(')', at + 1);
        if (at == std::string::npos) continue;
        std::istringstream rest(line.substr(at + 1));
        std::string name;
        if (rest >> name && std::find(result.names.begin(), result.names.end(), name) == result.names.end())
            result.names.push_back(name);
    }
    if (!result.wad.empty()) result.wad = std::string(VASP_SHARED_DATA_DIR) + "/" + result.wad;
    return result;
}

// Resolving every texture of e1m1 into a library that holds none of them yet:
// the texture share of the first import of a process.
void BM_ResolveE1M1TexturesCold(benchmark::State& state) {
    const MapTextures textures = TexturesOfMap("e1m1.map");
    if (textures.names.empty()) {
        state.SkipWithError("no shared Quake data");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto* library = new TextureLibrary;
        state.ResumeTiming();
        for (const std::string& name : textures.names)
            benchmark::DoNotOptimize(library->LoadWadTexture(textures.wad.c_str(), name.c_str()));
        state.PauseTiming();
        delete library;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(textures.names.size()));
}
BENCHMARK(BM_ResolveE1M1TexturesCold)->Unit(benchmark::kMicrosecond);

// Names the wad does not hold are never added to the library, so each
// lookup of one goes back to the wad.
void BM_ResolveMissingTextures(benchmark::State& state) {
    const MapTextures textures = TexturesOfMap("e1m1.map");
    if (textures.names.empty()) {
        state.SkipWithError("no shared Quake data");
        return;
    }
    TextureLibrary library;
    const char* names[] = {"no_such_texture", "missing_2", "missing_3", "missing_4"};
    for (auto _ : state)
        for (const char* name : names) benchmark::DoNotOptimize(library.LoadWadTexture(textures.wad.c_str(), name));
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_ResolveMissingTextures)->Unit(benchmark::kMicrosecond);

// Looking up names already in a library of a few hundred textures, the
// common case when a second map is loaded.
void BM_FindTextureInFullLibrary(benchmark::State& state) {
    TextureLibrary library;
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        auto* texture = new Texture;
        const std::string name = "Texture_" + std::to_string(i);
        std::strncpy(texture->name, name.c_str(), sizeof texture->name - 1);
        library.AddTexture(texture);
        names.push_back(name);
    }
    // Mixed case, oldest first, so that a walk from the head goes far.
    for (std::string& name : names) std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    for (auto _ : state)
        for (const std::string& name : names) benchmark::DoNotOptimize(library.FindTexture(name.c_str()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_FindTextureInFullLibrary)->Unit(benchmark::kMicrosecond);

}  // namespace
