// Stand-in until the animation subsystem exists: the animation manager's per-frame update, called inside
// each fixed step (animations that animate physics) and once after the scripts' Update. No animations exist.
#pragma once

inline void AnimationManagerUpdate() {}
