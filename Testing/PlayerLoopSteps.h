#pragma once

// The steps of one player-loop frame as its trace names them, in order, for the boot game (whose main data has
// the network managers): the loop tests and the player program's tests check traces against this one table.

#include <string>
#include <vector>

// Before the fixed steps.
inline const char* const kPlayerLoopStepsBeforeFixed[] = {
    "ScreenManager::SetMouseInsideWindow",
    "GfxDevice::PresentFrame", // not in the first frame, which presents after rendering
    "GfxDevice::BeginFrame",
    "TimeManager::WaitForTargetFrameRate",
    "TimeManager::UpdateFrameTime",
    "UpdateAllWebStreams",
    "PreloadManager::UpdatePreloading",
    "Scene::UpdateVisibilityStates",
    "RenderBufferManager::FrameStep",
    "TextMeshGenerator2::ExpireUnused",
    "InputManager::ProcessInput",
    "DelayedCallManager::RunDueCalls 4",
};

// Once before the first fixed step of a frame.
inline const char* const kPlayerLoopStepBeforeFirstFixed = "PhysicsManager::StoreBodyPoses";

// Each fixed step.
inline const char* const kPlayerLoopFixedStep[] = {
    "AudioManager::FixedUpdate", "FixedBehaviourManager::Update",     "AnimationManager::Update",
    "PhysicsManager::FixedStep", "DelayedCallManager::RunDueCalls 1",
};

// From after the fixed steps to the end of rendering.
inline const char* const kPlayerLoopStepsAfterFixed[] = {
    "PhysicsManager::InterpolateBodies",
    "GUIEventManager::ProcessQueuedEvents",
    "NavigationFrameUpdate",
    "BehaviourManager::Update",
    "DelayedCallManager::RunDueCalls 2",
    "AnimationManager::Update",
    "PhysicsManager::SyncControllerTransforms",
    "NetworkManager::NetworkUpdate",
    "MasterServerInterface::NetworkUpdate",
    "ParticleSystem::UpdateAllSystems",
    "LateBehaviourManager::Update",
    "DelayedCallManager::RunDueCalls 2",
    "AudioManager::Update",
    "ParticleEmitter::UpdateAllLegacy",
    "PhysicsManager::PerFrameMaintenance",
    "Renderer::UpdateChangedRenderers",
    "SkinnedMeshRenderer::UpdateAllSkinned",
    "DeliverScriptMessages",
    "UpdateManager::Update",
    "BaseVideoTexture::UpdateAllVideo",
    "RenderManager::RenderOffscreenCameras",
    "RenderManager::RenderOnscreenCameras",
    "GUIEventManager::SendRepaintEvent",
    "PlayerRunEndOfFrameCalls",
    "Scene::EndOfFrameClear",
    "GfxDevice::EndFrame",
};

// The first frame presents what it rendered and renders once more here.
inline const char* const kPlayerLoopFirstFrameSteps[] = {
    "GfxDevice::PresentFrame",
    "PlayerRenderCamerasAgain",
};

inline const char* const kPlayerLoopStepsAtTheEnd[] = {
    "ScreenManager::ApplyPendingChanges", "InputManager::EndFrame",     "Font::IncrementFrameCounter",
    "MemoryManager::EndOfFrameCheck",     "ProcessGameCenterCallbacks",
};

// One frame's steps with the given number of fixed steps.
inline std::vector<std::string> PlayerLoopFrameSteps(bool firstFrame, int fixedSteps)
{
    std::vector<std::string> steps;
    for (const char* step : kPlayerLoopStepsBeforeFixed)
        if (!firstFrame || std::string(step) != "GfxDevice::PresentFrame")
            steps.push_back(step);
    if (fixedSteps > 0)
        steps.push_back(kPlayerLoopStepBeforeFirstFixed);
    for (int i = 0; i < fixedSteps; ++i)
        steps.insert(steps.end(), std::begin(kPlayerLoopFixedStep), std::end(kPlayerLoopFixedStep));
    steps.insert(steps.end(), std::begin(kPlayerLoopStepsAfterFixed), std::end(kPlayerLoopStepsAfterFixed));
    if (firstFrame)
        steps.insert(steps.end(), std::begin(kPlayerLoopFirstFrameSteps), std::end(kPlayerLoopFirstFrameSteps));
    steps.insert(steps.end(), std::begin(kPlayerLoopStepsAtTheEnd), std::end(kPlayerLoopStepsAtTheEnd));
    return steps;
}
