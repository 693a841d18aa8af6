// Placeholder definitions until the Quake import lands.
#include "quake/QuakeMap.h"

#include <cstring>

QuakeMap::QuakeMap(const char* name) { std::strncpy(fileName, name, sizeof fileName - 1); }
QuakeMap::~QuakeMap() {}
bool QuakeMap::Load() { return false; }
Map* ConvertToMap(QuakeMap&) { return nullptr; }
Map* ImportQuakeMap(const char*) { return nullptr; }
