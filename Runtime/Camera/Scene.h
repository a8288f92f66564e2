// Stand-in until scene culling exists: the renderers' visibility roll-over at the start of the frame, the
// culling scene's clear at its end, and the update of renderers changed during the frame.
#pragma once

inline void SceneUpdateVisibilityStates() {}
inline void SceneEndOfFrameClear() {}
inline void RendererUpdateChangedRenderers() {}
