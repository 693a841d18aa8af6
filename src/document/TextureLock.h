// The texture lock: while it is on, the edits that move, turn, scale or
// reshape solids keep each face's texture fixed to the face
// (document/SolidChanges.h). Off when the program starts; one setting for
// the whole process, kept across maps until it is turned off.
#pragma once

bool TextureLockOn();
void SetTextureLock(bool on);

// Sets the lock for its lifetime and then puts back the setting it found.
class ScopedTextureLock {
public:
    explicit ScopedTextureLock(bool on) : previous_(TextureLockOn()) { SetTextureLock(on); }
    ~ScopedTextureLock() { SetTextureLock(previous_); }
    ScopedTextureLock(const ScopedTextureLock&) = delete;
    ScopedTextureLock& operator=(const ScopedTextureLock&) = delete;

private:
    bool previous_;
};
