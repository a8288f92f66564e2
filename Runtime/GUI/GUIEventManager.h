// Stand-in until the immediate-mode GUI exists: the queued input events dispatched before the scripts'
// Update, and the repaint pass after the cameras.
#pragma once

inline void GUIEventManagerProcessQueuedEvents() {}
inline void GUIEventManagerSendRepaintEvent() {}
