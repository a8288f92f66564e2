// Stand-in until web stream files exist: the per-frame service of downloaded streams.
#pragma once

inline void UpdateAllWebStreams() {}
