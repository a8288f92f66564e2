#include "Runtime/Math/ColorSpace.h"

namespace
{
int s_ActiveColorSpace = kUninitializedColorSpace;
}

void SetActiveColorSpace(int colorSpace)
{
    s_ActiveColorSpace = colorSpace;
}

int GetActiveColorSpace()
{
    return s_ActiveColorSpace;
}
