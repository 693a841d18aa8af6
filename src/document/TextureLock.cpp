// The texture lock's one setting.
#include "document/TextureLock.h"

namespace {
bool gTextureLock = false;
}  // namespace

bool TextureLockOn() { return gTextureLock; }

void SetTextureLock(bool on) { gTextureLock = on; }
