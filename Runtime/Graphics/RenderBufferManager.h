#pragma once

#include <list>
#include <set>

#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/Types.h"

class RenderTexture;

// Temporary render textures for image effects, cameras and scripts: released ones wait on a free list and are
// handed out again to a matching request, or destroyed once unused for more than 15 frames. Main thread.
class RenderBufferManager
{
public:
    enum
    {
        kMaxUnusedFrames = 15
    };
    // sRGB choice of a request: 0 by the active colour space, 1 never, 2 always.
    enum ReadWriteMode
    {
        kReadWriteDefault = 0,
        kReadWriteLinear = 1,
        kReadWriteSRGB = 2
    };

    RenderBufferManager() = default;
    ~RenderBufferManager();
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // -1 for width or height: the current camera's pixel size. Null for a request that cannot be met.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, bool cubemap,
                                 bool createdForScripts, int readWriteMode);
    void ReleaseTempBuffer(RenderTexture* texture);
    void FrameStep();
    // Destroys every temporary texture, taken or free.
    void Cleanup();

    int GetFrameCounter() const { return m_FrameCounter; }
    int GetFreeCount() const { return static_cast<int>(m_Free.size()); }
    int GetTakenCount() const { return static_cast<int>(m_Taken.size()); }

private:
    struct FreeEntry
    {
        int frame;
        SInt32 instanceID;
    };
    std::list<FreeEntry, MemoryPoolAllocator<FreeEntry>> m_Free; // oldest first
    std::set<SInt32, std::less<SInt32>, MemoryPoolAllocator<SInt32>> m_Taken;
    int m_BufferCounter = 0;
    int m_FrameCounter = 0;
};

// The one manager, made at engine start and destroyed at shutdown; null outside.
void CreateRenderBufferManager();
void DestroyRenderBufferManager();
RenderBufferManager* RenderBufferManagerInstance();
