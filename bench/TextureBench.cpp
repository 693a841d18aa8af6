// Costs of the texture files: resampling thumbnails, decoding a PCX image and
// resolving every texture of a real wad.
#include <benchmark/benchmark.h>


#include <cstring>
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

}  // namespace
