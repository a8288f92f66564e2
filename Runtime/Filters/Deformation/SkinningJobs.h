#pragma once

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"

class VBO;

// The frame's skinning jobs: each request skinned into its target vertex buffer (mapped for the time of the
// job, uploaded when unmapped) or, without one, into its own output. The request's temporary bone buffer is
// released when its job ends.
void BeginSkinning(int count);
// False, with the bone buffer released, when the target cannot be mapped.
bool SkinOnDevice(const SkinningRequest& request, VBO* target);
void EndSkinning();

bool IsSkinningInProgress();
int GetSkinningJobCount();
