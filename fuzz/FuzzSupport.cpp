// The fuzz harnesses' private folder, its texture WAD and entity class list,
// and the fresh editor state each run starts from.
#include "fuzz/FuzzSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/Services.h"
#include "platform/headless/Headless.h"
#include "texture/WadFile.h"

namespace {

// A harness that cannot make its own files finds nothing about the readers:
// stop loudly instead of fuzzing something else.
[[noreturn]] void Fatal(const std::string& what) {
    std::fprintf(stderr, "fuzz harness: %s\n", what.c_str());
    std::abort();
}

std::string TemporaryRoot() {
    const char* tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the folder would be made at the root of the file
    // system.
    if (tmpdir && *tmpdir) return tmpdir;
    // A memory file system makes the syncs of the map file's save free.
    if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    return "/tmp";
}

// Overwrites four bytes, low byte first, and does not grow the vector: at + 4 must not exceed its
// size. 40 becomes 28 00 00 00.
void PutUInt32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A WAD2 file of a few small textures: sides that are and are not powers of
// two, and names a .MAP line cannot hold as they stand.
std::vector<uint8_t> TextureWadBytes() {
    struct Lump {
        const char* name;
        uint32_t width, height;
    };
    static const Lump kLumps[] = {
        {"base", 16, 16},   {"odd", 3, 5},       {"wide", 64, 8},  {"two words", 4, 4},
        {"quote\"d", 4, 4}, {"new\nline", 4, 4}, {"brace}", 4, 4},
    };
    constexpr size_t kHeader = 12, kTextureHeader = 40, kEntry = 32;
    std::vector<uint8_t> bytes(kHeader);
    std::memcpy(bytes.data(), "WAD2", 4);
    std::vector<uint32_t> offsets;
    for (const Lump& lump : kLumps) {
        const size_t at = bytes.size();
        offsets.push_back(static_cast<uint32_t>(at));
        bytes.resize(at + kTextureHeader + lump.width * lump.height);
        std::strncpy(reinterpret_cast<char*>(&bytes[at]), lump.name, 16);
        PutUInt32(bytes, at + 16, lump.width);
        PutUInt32(bytes, at + 20, lump.height);
        PutUInt32(bytes, at + 24, kTextureHeader);
        for (uint32_t i = 0; i < lump.width * lump.height; ++i)
            bytes[at + kTextureHeader + i] = static_cast<uint8_t>(i * 7 + offsets.size());
    }
    const size_t directory = bytes.size();
    PutUInt32(bytes, 4, static_cast<uint32_t>(std::size(kLumps)));
    PutUInt32(bytes, 8, static_cast<uint32_t>(directory));
    for (size_t i = 0; i < std::size(kLumps); ++i) {
        const size_t at = bytes.size();
        bytes.resize(at + kEntry);
        const uint32_t size = static_cast<uint32_t>(kTextureHeader + kLumps[i].width * kLumps[i].height);
        PutUInt32(bytes, at, offsets[i]);
        PutUInt32(bytes, at + 4, size);
        PutUInt32(bytes, at + 8, size);
        bytes[at + 12] = kWadTextureType;
        std::strncpy(reinterpret_cast<char*>(&bytes[at + 16]), kLumps[i].name, 16);
    }
    return bytes;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) Fatal("cannot write " + path);
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose comes first in the test, so the file is closed even after a short write. Its result
    // matters because buffered bytes may fail only then.
    if (std::fclose(file) != 0 || !written) Fatal("cannot write " + path);
}

constexpr char kClassList[] = "3\n4 light\n12 info_player_start\n100 func_door\n";

// The folder and what it holds, removed at exit.
class Folder {
public:
    Folder() {
        std::string pattern = TemporaryRoot() + "/vasp-fuzz-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs the string's own characters, and the
        // final name is known only afterwards.
        if (::mkdtemp(&pattern[0]) == nullptr) Fatal("cannot make a folder from " + pattern);
        path_ = pattern;
        const std::vector<uint8_t> wad = TextureWadBytes();
        // Builds the path from path_ rather than with FuzzPath, which would enter FuzzDirectory
        // again while its static folder is still being constructed.
        WriteFile(path_ + "/" + kFuzzWadName, wad.data(), wad.size());
        WriteFile(path_ + "/qentity.lst", reinterpret_cast<const uint8_t*>(kClassList), sizeof kClassList - 1);
    }
    ~Folder() {
        std::error_code ignored;
        // The overload with an error code does not throw for file errors; an exception leaving a
        // destructor would end the program.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

const std::string& FuzzDirectory() {
    static const Folder folder;
    return folder.path();
}

std::string FuzzPath(const std::string& name) { return FuzzDirectory() + "/" + name; }

// The same name is overwritten by the next input, so the folder does not grow with the number of
// runs.
std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = FuzzPath(name);
    WriteFile(path, data, size);
    return path;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFuzzFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

const std::string& FuzzTextureWadPath() {
    static const std::string path = FuzzPath(kFuzzWadName);
    return path;
}

std::string WithFuzzWad(std::string mapText) {
    // The quotes belong to the match, so a longer name that merely contains this one is left
    // alone.
    const std::string from = std::string("\"") + kFuzzWadName + "\"";
    const std::string to = "\"" + FuzzTextureWadPath() + "\"";
    for (size_t at = mapText.find(from); at != std::string::npos; at = mapText.find(from, at + to.size()))
        mapText.replace(at, from.size(), to);
    return mapText;
}

std::string WithFuzzWadField(std::string mapFile) {
    // The file starts with the 128-byte WAD name field.
    constexpr size_t kField = 128;
    const std::string& path = FuzzTextureWadPath();
    // The path needs a zero behind it within the field, so one of 128 characters or more is not
    // put in.
    if (mapFile.size() < kField || path.size() >= kField) return mapFile;
    if (std::strncmp(mapFile.data(), kFuzzWadName, kField) != 0) return mapFile;
    // Cleared first, so that nothing of the old field remains behind the path and the path is
    // terminated.
    std::memset(&mapFile[0], 0, kField);
    std::memcpy(&mapFile[0], path.data(), path.size());
    return mapFile;
}

void BeginFuzzRun() {
    // Constructed once and installed again for every run, so settings replaced during one input do
    // not carry over to the next.
    static const Config settings(FuzzDirectory());
    platform::headless::Reset();
    platform::headless::SetEchoMessageBoxes(false);
    SetGlobalConfig(settings);
    LastWadDirectory().Reset();
}

std::string FuzzMessage(const Result& result) {
    if (result.errors().empty()) return {};
    const Error& last = result.errors().back();
    return last.caption + ": " + last.message;
}

void AppendBits(std::string& out, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    out += std::to_string(bits) + ",";
}
