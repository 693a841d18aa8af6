// The shell's side of autosaving: the timer on the main loop, one message a
// session when autosaves cannot be written, and at start the offer to open
// what a session that did not end cleanly left unsaved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/AutosaveSession.h"

class Autosaver;

constexpr const char* kAutosaveCaption = "Autosave";

// Starts autosaving into `folder` every `minutes` (0 or less: no timer),
// opening this process's session there. `nowMillis` is the loop's clock
// (SteadyMillisNow). A folder that cannot be written is said once.
void StartShellAutosave(const std::string& folder, int32_t minutes, int64_t nowMillis);
// Null before StartShellAutosave and after EndShellAutosave.
Autosaver* ShellAutosaver();
// One loop turn: the current map autosaved when due, and a failed write said
// once a session.
void RunAutosaveTurn(int64_t nowMillis);
// How long the loop may wait for a message before the next turn is needed:
// -1 for as long as it likes.
int32_t AutosaveWaitMillis(int64_t nowMillis);
// A clean exit: waits for the writes and closes the session (the autosaves stay).
void EndShellAutosave();

// Asks, map by map, whether to open the newest autosave each of the ended
// sessions left, until one is opened (it becomes the current map, changed
// and not saved) or the user cancels. A damaged autosave is named with its
// reason and the one before it offered; nothing is ever opened half. True
// when a map was opened.
bool OfferRecovery(const std::string& folder, const std::vector<EndedSession>& ended);
// The question for a map's autosave (tests read it back).
std::string RecoveryQuestion(const RecoveryCandidate& candidate, const AutosaveFile& offered,
                             const std::vector<std::string>& damaged);

// The loop's clock: milliseconds from an arbitrary start, never going back.
int64_t SteadyMillisNow();
