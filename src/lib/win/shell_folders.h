// Special folders of the system, each with a trailing backslash.
#pragma once

#include <string>

namespace kwz {

// CSIDL numbers the installer uses.
constexpr int CSIDL_Desktop = 0x0010;
constexpr int CSIDL_StartMenu = 0x000B;            // 11
constexpr int CSIDL_CommonStartMenu = 0x0016;      // 22
constexpr int CSIDL_CommonDesktop = 0x0019;        // 25
constexpr int CSIDL_CommonPrograms = 0x0017;       // 23
constexpr int CSIDL_ProgramFiles = 0x0026;         // 38
constexpr int CSIDL_ProgramFilesX86 = 0x002A;

// The folder of a CSIDL with a trailing backslash; empty when the system
// cannot tell it.
std::wstring GetSpecialFolder(int csidl);
// The 32-bit program files folder: CSIDL_PROGRAM_FILESX86, else the 64-bit
// folder's name followed by " (x86)".
std::wstring GetProgramFilesX86Folder();
// The system's temporary folder with a trailing backslash; raises EOSError
// with the system's error when the system cannot tell it.
std::wstring GetTempFolder();
// Creates a new folder with an unpredictable name (prefix and 16 random hex
// digits) inside the temporary folder and returns it with a trailing
// backslash; a name that exists already is never reused. Raises EOSError.
// With administratorsOnly the folder, and what is put into it, belongs to the
// Administrators group and only it and the system may use it: a program of
// the same user that runs without elevation can neither replace a file in it
// nor add one (the caller must run with administrator rights).
std::wstring CreateUniqueTempFolder(const std::wstring& prefix, bool administratorsOnly = false);
// The security of such a folder, in SDDL.
extern const wchar_t kAdministratorsOnlyFolder[];

}  // namespace kwz
