// What a map window's commands work on: solids (with their selected
// vertices), entities, or faces.
#pragma once

#include <cstdint>

enum class Scope : int32_t { Brushes = 0, Entities = 1, Faces = 2 };
