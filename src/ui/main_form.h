// The wizard's main window.
#pragma once

// Shows the wizard and runs the message loop until it closes; returns
// whether the user left it before the run had finished.
bool RunMainForm();
