/*
 * Keeps two intrusive lists of animation components, one advanced inside fixed steps and one once
 * a frame, and advances whichever list matches the current step.
 */
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"

IMPLEMENT_OBJECT_CLASS(AnimationManager)

AnimationManager::AnimationManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

AnimationManager::~AnimationManager()
{
    m_Animations.Clear();
    m_FixedAnimations.Clear();
}

void AnimationManager::AddAnimation(ListNode<Animation>& node, bool animatePhysics)
{
    (animatePhysics ? m_FixedAnimations : m_Animations).PushBack(node);
}

// The list is swapped into a local head and each node moved back before its update, so a component
// removed during the pass drops out of it and one added lands after it. Without a time manager the
// time is 0 and the frame list is used.
void AnimationManager::Update()
{
    TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    ListHead<Animation>& list = time != nullptr && time->IsInFixedStep() ? m_FixedAnimations : m_Animations;
    ListHead<Animation> pass;
    pass.Swap(list);
    while (ListNode<Animation>* node = pass.MoveFirstToBackOf(list))
        node->GetData()->UpdateAnimation(now);
    pass.Clear();
}

AnimationManager* GetAnimationManagerPtr()
{
    GameManager* manager = ManagerAtIndex(ManagerContext::kAnimationManager);
    if (manager == nullptr || !manager->IsDerivedFrom(AnimationManager::GetClassIDStatic()))
        return nullptr;
    return static_cast<AnimationManager*>(manager);
}

void AnimationManagerUpdate()
{
    if (AnimationManager* manager = GetAnimationManagerPtr())
        manager->Update();
}
