// Stand-in until the audio subsystem exists: the calls the player loop and the pause make into the audio
// manager. Nothing plays, so each does nothing.
#pragma once

inline void AudioManagerFixedUpdate() {}
inline void AudioManagerUpdate() {}
// True pauses every playing source, false resumes them.
inline void AudioManagerSetPause(bool /*paused*/) {}
