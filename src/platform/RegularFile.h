// The one way the editor opens a file it reads (maps, textures, palettes,
// wads, the font, the entity class list, the settings): open without
// blocking, then ask the open file what it is, so that what is read is the
// very file that was checked.
#pragma once

#include <cstdio>
#include <string>

// Why a path did not open as a regular file.
struct OpenFailure {
    int error = 0;           // the system's error number; 0 when the path opened but is no regular file
    bool directory = false;  // that path is a directory
    // "No such file or directory", "Is a directory", "not a plain file" (a pipe or device).
    std::string Reason() const;
};

// Opens `path` for binary reading when it names a regular file. A FIFO, a
// device or a directory is refused (null) without waiting for a writer, so
// that a wad name in a map that points at one cannot stall the editor.
// `failure`, when given, says why a path was refused.
std::FILE* OpenRegularFile(const char* path, OpenFailure* failure = nullptr);
// The same as a plain descriptor (close-on-exec, blocking reads), or -1.
int OpenRegularFileDescriptor(const char* path, OpenFailure* failure = nullptr);
