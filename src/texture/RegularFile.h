// Opening the files the editor reads (textures, palettes, wads, maps, the
// font and the entity class list) without ever blocking on a pipe or device.
#pragma once

#include <cstdio>

// Opens `path` for binary reading when it names a regular file. A FIFO, a
// device or a directory is refused (null) without waiting for a writer, so
// that a wad name in a map that points at one cannot stall the editor.
std::FILE* OpenRegularFile(const char* path);
// The same as a plain descriptor (close-on-exec, blocking reads), or -1.
int OpenRegularFileDescriptor(const char* path);
