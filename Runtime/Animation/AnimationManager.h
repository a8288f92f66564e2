#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/LinkedList.h"

class Animation;

// Advances the animation components: those that animate physics inside each fixed step, the others once a
// frame after the scripts' Update. The components join and leave the lists themselves. Main thread only.
class AnimationManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(AnimationManager, GlobalGameManager, 71, false)
public:
    AnimationManager(MemoryLabel label, ObjectCreationMode mode);
    ~AnimationManager() override;

    // The fixed-step list inside a fixed step, else the frame's; a component leaving the list during the pass
    // is not advanced, one joining waits for the next pass.
    virtual void Update();
    void AddAnimation(ListNode<Animation>& node, bool animatePhysics);

    const ListHead<Animation>& GetAnimations() const { return m_Animations; }
    const ListHead<Animation>& GetFixedAnimations() const { return m_FixedAnimations; }

private:
    ListHead<Animation> m_Animations;
    ListHead<Animation> m_FixedAnimations;
};

// Null while the manager is not loaded.
AnimationManager* GetAnimationManagerPtr();
// The player loop's call, in the fixed steps and after the scripts' Update.
void AnimationManagerUpdate();
