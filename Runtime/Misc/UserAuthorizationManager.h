#pragma once

#include "Runtime/Threads/AsyncOperation.h"
#include "Runtime/Utilities/Types.h"

namespace Vezud
{
class Component;
}

// Permissions scripts ask the user for. Bits 1 and 2 are granted from the start; a request for any other
// bit opens a request that the dialog script answers. On this machine no one sits in front of a dialog: the
// answer setting replies at once (granted by default) unless it is left to a script. Main thread only.
class UserAuthorizationManager
{
public:
    enum DialogAnswer
    {
        kAnswerGranted = 0,
        kAnswerRefused = 1,
        kAnswerByScript = 2, // the request stays open until ReplyToUserAuthorizationRequest
    };

    // Done once the request is answered.
    class UserAuthorizationManagerOperation : public AsyncOperation
    {
    public:
        bool IsDone() override { return m_Done; }
        float GetProgress() override { return 0.0F; }
        void MarkDone() { m_Done = true; }

    private:
        bool m_Done = false;
    };
    // Handed out when no dialog is needed or a request is already open: always done.
    class UserAuthorizationManagerErrorOperation : public AsyncOperation
    {
    public:
        bool IsDone() override { return true; }
        float GetProgress() override { return 0.0F; }
    };

    UserAuthorizationManager() = default;
    UserAuthorizationManager(const UserAuthorizationManager&) = delete;
    UserAuthorizationManager& operator=(const UserAuthorizationManager&) = delete;

    void Reset();
    // The caller owns one reference of the answer.
    AsyncOperation* RequestUserAuthorization(int modes);
    // remember has no effect.
    void ReplyToUserAuthorizationRequest(bool allowed, bool remember = false);
    bool HasUserAuthorization(int modes) const { return (m_AuthorizedModes & modes) == modes; }
    int GetRequestedModes() const { return m_RequestedModes; }
    // While a request is open, the hidden game object's dialog script (created on first use); else null.
    Vezud::Component* GetDialogScript();

    void SetDialogAnswer(DialogAnswer answer) { m_DialogAnswer = answer; }
    DialogAnswer GetDialogAnswer() const { return m_DialogAnswer; }

private:
    int m_AuthorizedModes = 3;
    int m_RequestedModes = 0;
    UserAuthorizationManagerOperation* m_PendingOperation = nullptr;
    SInt32 m_Dialog = 0;
    DialogAnswer m_DialogAnswer = kAnswerGranted;
};

UserAuthorizationManager& UserAuthorizationManagerInstance();
