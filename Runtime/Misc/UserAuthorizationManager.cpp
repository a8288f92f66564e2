/*
 * Holds the process's granted permission bits and at most one open request.
 * RequestUserAuthorization either hands back an operation that is already done or opens a request
 * and keeps its own reference to the operation. ReplyToUserAuthorizationRequest adds the requested
 * bits when allowed, destroys the dialog object, marks the operation done, resumes its coroutine
 * and drops that reference. GetDialogScript returns a script only between the two calls, creating
 * the hidden dialog object on demand and remembering it by instance ID.
 */
#include "Runtime/Misc/UserAuthorizationManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Hide flag value set on the dialog object; the tests read it back as 1.
constexpr int kHideInHierarchy = 1;
} // namespace

UserAuthorizationManager& UserAuthorizationManagerInstance()
{
    // Function-local static: one manager for the process, built on the first call.
    static UserAuthorizationManager s_Manager;
    return s_Manager;
}

void UserAuthorizationManager::Reset()
{
    // 3 sets bits 1 and 2 again; bits granted since then are lost.
    m_AuthorizedModes = 3;
    if (m_PendingOperation != nullptr)
        m_PendingOperation->Release();
    m_PendingOperation = nullptr;
    m_RequestedModes = 0;
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(int modes)
{
    // The open request is left as it is; the caller still gets an operation it must release.
    if (m_PendingOperation != nullptr)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return new UserAuthorizationManagerErrorOperation();
    }
    // Nothing new is asked: with authorized 3, modes 1, 2 or 3 (and 0) pass this test and get a
    // done operation without a request.
    if ((modes & m_AuthorizedModes) == modes)
        return new UserAuthorizationManagerErrorOperation();

    m_RequestedModes = modes;
    UserAuthorizationManagerOperation* operation = new UserAuthorizationManagerOperation();
    // The manager's own reference, next to the caller's; the reply gives it back.
    operation->Retain();
    m_PendingOperation = operation;
    // Unless the answer is left to a script, the reply runs inside this call, so the returned
    // operation is already done.
    if (m_DialogAnswer != kAnswerByScript)
        ReplyToUserAuthorizationRequest(m_DialogAnswer == kAnswerGranted);
    return operation;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool allowed, bool /*remember*/)
{
    // Only the bits of this request are added; a refusal leaves the set unchanged.
    if (allowed)
        m_AuthorizedModes |= m_RequestedModes;
    m_RequestedModes = 0;
    if (m_Dialog != 0)
    {
        Object* dialog = InstanceIDToObject(m_Dialog);
        // Cleared before the lookup result is used, so a dialog already destroyed elsewhere leaves
        // no stale ID behind.
        m_Dialog = 0;
        if (dialog != nullptr)
            DestroyObjectImmediate(dialog);
    }
    if (UserAuthorizationManagerOperation* operation = m_PendingOperation)
    {
        // Cleared before the coroutine is resumed, so code it runs can open a new request without
        // meeting the pending-request error.
        m_PendingOperation = nullptr;
        operation->MarkDone();
        operation->InvokeCoroutine();
        // Drops the reference taken in RequestUserAuthorization, after the callback has run.
        operation->Release();
    }
}

Vezud::Component* UserAuthorizationManager::GetDialogScript()
{
    if (m_RequestedModes == 0)
        return nullptr;
    Object* object = m_Dialog != 0 ? InstanceIDToObject(m_Dialog) : nullptr;
    // The stored ID may now resolve to nothing or to another class; only a GameObject is reused,
    // otherwise a new one is created.
    Vezud::GameObject* dialog = object != nullptr && object->GetClassID() == Vezud::GameObject::GetClassIDStatic()
                                    ? static_cast<Vezud::GameObject*>(object)
                                    : nullptr;
    if (dialog == nullptr)
    {
        dialog = CreateGameObject("", "Transform", "UserAuthorizationDialog", nullptr);
        if (dialog == nullptr)
            return nullptr;
        m_Dialog = dialog->GetInstanceID();
        dialog->SetHideFlags(kHideInHierarchy);
    }
    return dialog->QueryComponentDerived(kMonoBehaviourClassID);
}
