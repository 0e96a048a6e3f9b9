// Threads and waits of the main thread.
#pragma once

#include <windows.h>

#include <atomic>

#include "lib/win/handles.h"

namespace kwz {

// Waits for a handle while dispatching the messages sent to this thread's
// windows (other threads' SendMessage calls), so that a worker that reports
// synchronously can never deadlock the waiting thread.
void WaitPumpingSentMessages(HANDLE handle);

// A system thread that runs Execute once. It is created suspended and begins
// with Start. Destroying it requests a stop (Terminate) and waits for the end;
// a subclass whose body or stop request needs its own members must call
// StopAndWait in its own destructor.
class TKWZThread {
public:
    TKWZThread();
    virtual ~TKWZThread();
    TKWZThread(const TKWZThread&) = delete;
    TKWZThread& operator=(const TKWZThread&) = delete;

    void Start();
    // Sets the terminated mark (resuming a thread that was never started, so
    // that it can end without running Execute; a started thread always runs
    // it).
    virtual void Terminate();
    bool Terminated() const { return terminated_.load(); }
    // Terminate, then wait for the end while dispatching sent messages.
    void StopAndWait();
    // Waits for the end while dispatching sent messages.
    void WaitFor();
    bool Finished() const { return finished_.load(); }
    DWORD ThreadId() const { return threadId_; }

protected:
    virtual void Execute() = 0;

private:
    static DWORD WINAPI ThreadProc(void* self);

    TKernelHandle handle_;
    DWORD threadId_ = 0;
    bool started_ = false;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> skipBody_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace kwz
