// Placeholder definitions until the Quake export lands.
#include "quake/MapExport.h"

int ExportMap(Map*, const char*) { return 0; }
