// Stand-in until navigation exists: the agents' per-frame update.
#pragma once

inline void NavigationFrameUpdate() {}
