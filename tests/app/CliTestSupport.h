// What the tests that run the vasp programs share: running a program in a
// folder with its output captured, a WAD2 file and a one-cube map to feed
// it, and the pictures `vasp render` writes, read back.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PngTestSupport.h"
#include "TestSupport.h"

namespace clitest {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `program` with the arguments in `directory`, with extra environment
// settings ("NAME=value", or "NAME" alone to remove it).
// `fileSizeLimit` (bytes, 0 for none) caps every file the run writes. A run
// that hangs is ended after a minute, so that a hang fails the test instead
// of stalling the suite.
inline RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& directory, const std::vector<std::string>& environment = {},
                            rlim_t fileSizeLimit = 0) {
    const std::string outPath = directory + "/.stdout", errPath = directory + "/.stderr";
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(60);
        if (fileSizeLimit > 0) {
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = fileSizeLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const std::string& setting : environment) {
            const size_t equals = setting.find('=');
            if (equals == std::string::npos) ::unsetenv(setting.c_str());
            else ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    RunResult result;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child)
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = testsupport::ReadWholeFile(outPath);
    result.err = testsupport::ReadWholeFile(errPath);
    return result;
}

// The vasp program of the build tree.
inline RunResult RunVasp(const std::vector<std::string>& args, const std::string& directory,
                         const std::vector<std::string>& environment = {}, rlim_t fileSizeLimit = 0) {
    return RunProgram(VASP_BINARY, args, directory, environment, fileSizeLimit);
}

inline void Put32(std::string& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}
inline void PutName(std::string& bytes, const std::string& name) {
    std::string field = name;
    field.resize(16, '\0');
    bytes += field;
}

struct WadTexture {
    std::string name;
    uint32_t width, height;
};

// A WAD2 file of miptex lumps with all four mip levels, directory at the end.
inline std::string MakeWad(const std::vector<WadTexture>& textures) {
    std::string lumps;
    std::vector<uint32_t> offsets, sizes;
    for (const WadTexture& texture : textures) {
        std::string lump;
        PutName(lump, texture.name);
        Put32(lump, texture.width);
        Put32(lump, texture.height);
        uint32_t offset = 40;
        for (int level = 0; level < 4; ++level) {
            Put32(lump, offset);
            offset += (texture.width >> level) * (texture.height >> level);
        }
        lump.resize(offset, '\x05');
        offsets.push_back(12 + static_cast<uint32_t>(lumps.size()));
        sizes.push_back(static_cast<uint32_t>(lump.size()));
        lumps += lump;
    }
    std::string wad = "WAD2";
    Put32(wad, static_cast<uint32_t>(textures.size()));
    Put32(wad, 12 + static_cast<uint32_t>(lumps.size()));
    wad += lumps;
    for (size_t i = 0; i < textures.size(); ++i) {
        Put32(wad, offsets[i]);
        Put32(wad, sizes[i]);
        Put32(wad, sizes[i]);
        wad.push_back('D');  // miptex
        wad.push_back('\0');
        wad.append(2, '\0');
        PutName(wad, textures[i].name);
    }
    return wad;
}

// One 64-unit cube in the world, a light and a player start.
inline const char* const kCubeMap =
    "// a room of one brush\n"
    "{\n\"classname\" \"worldspawn\"\n\"wad\" \"gfx/base.wad\"\n"
    "{\n"
    "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) base 0 0 0 1 1\n"
    "( 64 0 0 ) ( 64 0 1 ) ( 64 1 0 ) base 0 0 0 1 1\n"
    "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) base 0 0 0 1 1\n"
    "( 0 64 0 ) ( 1 64 0 ) ( 0 64 1 ) base 0 0 0 1 1\n"
    "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) base 0 0 0 1 1\n"
    "( 0 0 64 ) ( 0 1 64 ) ( 1 0 64 ) base 0 0 0 1 1\n"
    "}\n}\n"
    "{\n\"classname\" \"light\"\n\"origin\" \"32 32 48\"\n}\n"
    "{\n\"classname\" \"info_player_start\"\n\"origin\" \"32 -64 32\"\n\"angle\" \"90\"\n}\n";

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> indices;
    std::vector<uint8_t> palette;
    size_t lit() const {
        size_t count = 0;
        for (uint8_t index : indices) count += index != 0;
        return count;
    }
};

inline Picture ReadPicture(const std::string& path) {
    const std::string bytes = testsupport::ReadWholeFile(path);
    const pngtest::DecodedPicture decoded = pngtest::DecodePalettePng(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    Picture picture;
    picture.width = decoded.width;
    picture.height = decoded.height;
    picture.indices = decoded.indices;
    picture.palette = decoded.palette;
    return picture;
}

// The palette the textured views show: the library palette (768 bytes of
// red, green, blue) with `gamma` added to every channel, at most 255.
inline std::vector<uint8_t> BrightenedPalette(const std::string& palette768, int gamma) {
    std::vector<uint8_t> colours;
    for (size_t i = 0; i < 768; ++i) {
        const int value = (i < palette768.size() ? static_cast<uint8_t>(palette768[i]) : 0) + gamma;
        colours.push_back(static_cast<uint8_t>(value > 255 ? 255 : value));
    }
    return colours;
}

}  // namespace clitest
