#include "Runtime/Camera/RenderManager.h"

void RenderManager::SetWindowRect(float x, float y, float width, float height)
{
    m_WindowRect = WindowRect{x, y, width, height};
}

RenderManager& RenderManagerInstance()
{
    static RenderManager manager;
    return manager;
}
