#pragma once

#include <semaphore.h>

// A counting semaphore, initial count 0. Failed calls are logged and the caller goes on.
class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void WaitForSignal();
    // Takes one signal when there is one, without waiting.
    bool TryWaitForSignal();
    void Signal();

private:
    sem_t m_Semaphore;
    bool m_Valid;
};
