// Notifications from a run to the windows that show it.
#pragma once

#include <cstdint>

// Notification codes.
enum : int32_t {
    ncFinished = 1,    // data: 1 when the run was stopped, else 0
    ncProgress = 2,    // data: low 16 bits current action, high 16 bits overall
    ncStatusText = 4,  // data: address of a std::wstring, valid during the call
    ncNavigation = 5,  // the navigation buttons must be re-evaluated
    ncRepaint = 6,     // repaint (the window shows progress in its frame)
};

// A listener; Notify runs on the main thread while the sender waits.
class IInstallerNotify {
public:
    virtual void Notify(int32_t code, intptr_t data) = 0;

protected:
    ~IInstallerNotify() = default;
};
