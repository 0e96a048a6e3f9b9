#include "lib/win/thread.h"

#include "lib/win/os_error.h"

namespace kwz {

void WaitPumpingSentMessages(HANDLE handle) {
    for (;;) {
        DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0 || r == WAIT_FAILED) return;
        // Peeking dispatches every message sent to this thread.
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

TKWZThread::TKWZThread() {
    handle_.Reset(CreateThread(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &threadId_));
    if (!handle_) RaiseLastOSError();
}

TKWZThread::~TKWZThread() { StopAndWait(); }

DWORD WINAPI TKWZThread::ThreadProc(void* self) {
    auto* thread = static_cast<TKWZThread*>(self);
    // A thread that was started runs its body even when the stop request
    // came before the body began: the body sees the terminated mark and ends
    // in its own way (a run still reports that it was stopped).
    if (!thread->skipBody_.load()) thread->Execute();
    thread->finished_.store(true);
    return 0;
}

void TKWZThread::Start() {
    if (started_) return;
    started_ = true;
    ResumeThread(handle_.Get());
}

void TKWZThread::Terminate() {
    terminated_.store(true);
    // Never started: resumed only so that it can end, without its body.
    if (!started_) skipBody_.store(true);
    Start();
}

void TKWZThread::StopAndWait() {
    if (!terminated_.load()) Terminate();
    WaitFor();
}

void TKWZThread::WaitFor() {
    if (!started_) return;
    WaitPumpingSentMessages(handle_.Get());
}

}  // namespace kwz
