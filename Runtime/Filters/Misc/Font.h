// Stand-in until fonts exist: the frame counter fonts stamp their cache entries with, raised at the end of
// every frame.
#pragma once

inline int& FontFrameCounter()
{
    static int s_Counter = 0;
    return s_Counter;
}
inline void IncrementFontFrameCounter()
{
    ++FontFrameCounter();
}
