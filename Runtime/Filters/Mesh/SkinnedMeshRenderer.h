// Stand-in until skinned meshes exist: skinning of every visible skinned mesh, once per frame.
#pragma once

inline void SkinnedMeshRendererUpdateAllSkinned() {}
