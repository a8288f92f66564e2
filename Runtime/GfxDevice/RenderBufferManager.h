// Stand-in until render textures exist: temporary render textures unused for more than 15 frames are
// destroyed once per frame.
#pragma once

inline void RenderBufferManagerFrameStep() {}
