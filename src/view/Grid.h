// The editing grid of the map windows: the step every keyboard move, mouse
// operation and brush tool of the windows snaps to. It starts at the
// settings' BMoveStep and is halved and doubled within [1, 256].
#pragma once

constexpr float kMinGridStep = 1.0f;
constexpr float kMaxGridStep = 256.0f;

// The grid step now: the settings' BMoveStep, as they give it, until it is set.
float GridStep();
// Sets the step, held to [kMinGridStep, kMaxGridStep]; returns the step set.
float SetGridStep(float step);
// Starts the grid again from the settings' BMoveStep (a new editor session, a test).
void ResetGridStep();
// The multiple of the grid step nearest to `value`, halfway cases to even
// (`value` itself when the step is not positive).
float SnapToGrid(float value);
