// The editing grid's step, started from the settings and kept for the session.
#include "view/Grid.h"

#include "geometry/VectorMath.h"
#include "platform/Config.h"

namespace {

float HeldToRange(float step) {
    if (!(step >= kMinGridStep)) return kMinGridStep;  // NaN too
    return step > kMaxGridStep ? kMaxGridStep : step;
}

bool gridSet = false;
float gridStep = 16.0f;

}  // namespace

float GridStep() {
    // BMoveStep as the settings give it, so that every move behaves as the
    // settings say until the grid is changed.
    if (!gridSet) return GlobalConfig().BMoveStep;
    return gridStep;
}

float SetGridStep(float step) {
    gridStep = HeldToRange(step);
    gridSet = true;
    return gridStep;
}

void ResetGridStep() { gridSet = false; }

float SnapToGrid(float value) {
    const float step = GridStep();
    if (!(step > 0.0f)) return value;  // a step of 0 or less in the settings snaps nothing
    return RoundToInteger(value / step) * step;
}
