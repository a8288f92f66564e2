/*
 * Runs a frame's skinning requests between BeginSkinning and EndSkinning, which reserve and clear
 * a file-level job list and set or clear the in-progress flag. When SkinOnDevice gets a target
 * buffer, it maps that buffer so DeformSkinnedMesh writes straight into its position channel, and
 * it unmaps the buffer afterwards. The request's bone buffer is freed on every outcome, including
 * a failed map. A job is recorded only once its target has mapped, or when it has no target, and
 * it stays listed until EndSkinning.
 */
#include "Runtime/Filters/Deformation/SkinningJobs.h"

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Filters/Deformation/SkinMesh.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct SkinningJob
{
    SkinningRequest request;
    VBO* target;
};

std::vector<SkinningJob, STLAllocator<SkinningJob, kMemSkinning>> s_Jobs;
bool s_InProgress = false;

void ReleaseBones(const SkinningRequest& request)
{
    if (request.allocatedBuffer != nullptr)
        VEZUD_FREE(kMemSkinning, request.allocatedBuffer);
}
} // namespace

void BeginSkinning(int count)
{
    // A zero or negative count reserves nothing, so the list simply grows as jobs arrive.
    s_Jobs.reserve(count > 0 ? size_t(count) : 0);
    s_InProgress = true;
}

bool SkinOnDevice(const SkinningRequest& request, VBO* target)
{
    SkinningJob job{request, target};
    if (target != nullptr)
    {
        VertexBufferData mapped;
        if (!target->MapVertexStream(mapped))
        {
            ReleaseBones(request);
            return false;
        }
        job.request.outVertices = mapped.channel[kShaderChannelVertex];
    }
    s_Jobs.push_back(job);
    const bool skinned = DeformSkinnedMesh(job.request);
    if (!skinned)
        ErrorString(Format("Skinning takes 1, 2 or 4 bones per vertex, not %d", request.bonesPerVertex));
    if (target != nullptr)
        target->UnmapVertexStream();
    ReleaseBones(request);
    // The recorded copy still holds the pointer that was just freed; nulling it keeps the job list
    // from pointing at released memory.
    s_Jobs.back().request.allocatedBuffer = nullptr;
    return skinned;
}

void EndSkinning()
{
    s_Jobs.clear();
    s_InProgress = false;
}

bool IsSkinningInProgress()
{
    return s_InProgress;
}

int GetSkinningJobCount()
{
    return static_cast<int>(s_Jobs.size());
}
