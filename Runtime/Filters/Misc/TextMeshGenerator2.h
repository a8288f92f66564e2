// Stand-in until text meshes exist: frees cached text meshes not used for 6 or more frames, once per frame.
#pragma once

inline void TextMeshGeneratorGarbageCollect() {}
