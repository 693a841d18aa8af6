// What every fuzz harness needs: a private folder for the files the readers
// take by path, a fresh editor state for each input, and the readers' messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Error.h"

// The name a WAD is given in the seeds ("fuzz.wad" in a .vsp's WAD name field
// or in a map's "wad" value): it stands for the small WAD of textures the
// harness keeps in its folder (FuzzTextureWadPath), so that inputs reach
// faces with real textures.
constexpr const char* kFuzzWadName = "fuzz.wad";

// The folder of this process: made on first use under $TMPDIR (else
// /dev/shm, else /tmp) and removed when the process ends normally. It holds
// the texture WAD and a short entity class list; it is the start directory
// of every run.
const std::string& FuzzDirectory();
// The path of `name` in that folder.
std::string FuzzPath(const std::string& name);
// Replaces the file `name` in the folder with the bytes; its path.
std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size);
// The whole file; empty when it cannot be read.
std::string ReadFuzzFile(const std::string& path);
// The absolute path of the harness's texture WAD.
const std::string& FuzzTextureWadPath();

// The map text with every "fuzz.wad" value pointing at the texture WAD.
std::string WithFuzzWad(std::string mapText);
// The .vsp bytes with a WAD name field of "fuzz.wad" pointing at the texture WAD.
std::string WithFuzzWadField(std::string mapFile);

// Called at the start of every run: a fresh quiet headless platform, the
// settings of an empty start directory (the fuzz folder), and no WAD directory
// kept from an earlier input, so that each input runs the same alone as
// after any other.
void BeginFuzzRun();
// Appends the float's bit pattern and a comma: contents compared bit for bit
// (a NaN or a negative zero counts as itself).
void AppendBits(std::string& out, float value);
// "caption: text" of the result's last message; empty when it has none.
std::string FuzzMessage(const Result& result);
