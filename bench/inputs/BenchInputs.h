// The large and worst-case input files the benchmarks measure, written on
// demand into the build tree (none of them is kept in the repository).
#pragma once

#include <cstdint>
#include <string>

namespace benchinputs {

// The world brushes of e1m1-e1m8, start and dm1-dm3, in that order, repeated
// with a shift of (128, 128, 0) units per round until the file holds at least
// `targetBytes`; one world entity naming `wadPath`. With `copyOffset` not 0,
// every brush is written a second time shifted by (copyOffset, copyOffset, 0).
// False when a map cannot be read from `mapsFolder`.
bool WriteWorldMap(const std::string& mapsFolder, const std::string& path, int64_t targetBytes,
                   const std::string& wadPath, int32_t copyOffset = 0);

// A .vsp file with `count` brush entities, each owning one cube.
bool WriteBrushEntitiesVsp(const std::string& path, int32_t count);
// A .vsp file whose `count` cubes are all owned by the first of `entities`
// entity records (the one the reader finds last).
bool WriteOneOwnerVsp(const std::string& path, int32_t count, int32_t entities);

// A .MAP file with a world brush and one point entity of `count` distinct keys.
bool WriteManyKeysMap(const std::string& path, int32_t count);
// A .MAP file with `count` point entities of `classes` different class names
// ("class_0" ...), and a class list of `lines` classes whose names repeat those.
bool WriteManyEntitiesMap(const std::string& path, int32_t count, int32_t classes);
bool WriteClassList(const std::string& path, int32_t lines, int32_t classes);

// A WAD2 file of `names` texture entries ("alias_0" ...) that all point at
// one side x side lump.
bool WriteAliasedWad(const std::string& path, int32_t names, int32_t side);
// A .MAP file of `brushes` cubes whose faces name the first `names` textures
// of WriteAliasedWad, from the WAD at `wadPath`.
bool WriteAliasedTexturesMap(const std::string& path, int32_t brushes, int32_t names, const std::string& wadPath);

// A .MAP file with one brush of `planes` planes, all of which keep a polygon:
// tangent planes of a sphere.
bool WriteManyPlanesMap(const std::string& path, int32_t planes);

}  // namespace benchinputs
