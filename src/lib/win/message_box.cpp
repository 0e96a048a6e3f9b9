#include "lib/win/message_box.h"

namespace kwz {

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
    return MessageBoxW(owner, text.c_str(), caption.c_str(), flags | MB_SETFOREGROUND);
}

}  // namespace kwz
