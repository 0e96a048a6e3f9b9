// The wizard's main window.
#pragma once

// Shows the main window and runs the message loop until it closes; returns
// whether the run was cancelled by the user.
bool RunMainForm();
