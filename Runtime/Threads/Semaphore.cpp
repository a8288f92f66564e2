/*
 * Wraps an unnamed, process-private POSIX semaphore that starts at zero. Every failed call is
 * logged with errno and the caller goes on. Whether construction succeeded decides whether the
 * destructor calls sem_destroy.
 */
#include "Runtime/Threads/Semaphore.h"

#include <cerrno>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
void ReportFailure(const char* verb)
{
    // errno is read here, so this must run right after the call that failed.
    ErrorString(Format("Failed to %s a semaphore (errno:%d)\n", verb, errno));
}
} // namespace

Semaphore::Semaphore()
    : m_Valid(true)
{
    if (sem_init(&m_Semaphore, 0, 0) != 0)
    {
        m_Valid = false;
        ReportFailure("open");
    }
}

Semaphore::~Semaphore()
{
    // A semaphore that sem_init never set up is not destroyed.
    if (m_Valid && sem_destroy(&m_Semaphore) != 0)
        ReportFailure("close");
}

void Semaphore::WaitForSignal()
{
    // A signal delivered to the thread interrupts the wait; that is not a wake-up.
    int result;
    do
        result = sem_wait(&m_Semaphore);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        ReportFailure("wait on");
}

bool Semaphore::TryWaitForSignal()
{
    int result;
    do
        result = sem_trywait(&m_Semaphore);
    while (result != 0 && errno == EINTR);
    // EAGAIN only means the count was zero: a plain false result, not a failure.
    if (result != 0 && errno != EAGAIN)
        ReportFailure("wait on");
    return result == 0;
}

void Semaphore::Signal()
{
    if (sem_post(&m_Semaphore) != 0)
        ReportFailure("post to");
}
