// Texture names compare without regard to case. The folding is plain ASCII,
// independent of the process locale (a toolkit may switch it to the user's),
// so that a name keeps the same key for as long as the process runs.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

inline char FoldTextureNameChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The lower-cased name, at most `limit` characters of it (a name field that
// lacks its terminator is read no further than its size).
inline std::string TextureNameKey(const char* name, size_t limit) {
    std::string key;
    if (!name) return key;
    const size_t length = ::strnlen(name, limit);
    key.resize(length);
    for (size_t i = 0; i < length; ++i) key[i] = FoldTextureNameChar(name[i]);
    return key;
}

// A zero-terminated name of any length.
inline std::string TextureNameKey(const char* name) { return TextureNameKey(name, name ? std::strlen(name) : 0); }
