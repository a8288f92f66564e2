// Stand-in until the legacy particles exist: the per-frame update of every emitter.
#pragma once

inline void ParticleEmitterUpdateAllLegacy() {}
