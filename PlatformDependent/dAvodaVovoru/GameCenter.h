// Stand-in until the Game Center back end exists: results queued by other threads are handed to scripts
// once per frame, one record per frame.
#pragma once

inline void GameCenterDeliverQueuedResults() {}
