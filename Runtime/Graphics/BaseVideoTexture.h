// Stand-in until video and camera textures exist: their per-frame update, and the stop at quit.
#pragma once

inline void BaseVideoTextureUpdateAllVideo() {}
inline void BaseVideoTextureStopAllVideo() {}
