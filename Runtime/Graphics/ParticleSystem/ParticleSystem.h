// Stand-in until particle systems exist: the per-frame update of every system.
#pragma once

inline void ParticleSystemUpdateAllSystems() {}
