// Opens what a person clicks in a link (a web address, a file): through the
// shell unless the program puts its own opener in place, as a program that
// runs with raised rights does to open links with the person's own rights.
#pragma once

#include <functional>
#include <string>

namespace kwz {

// Opens the target with the opener in place (the shell's "open" when none).
void OpenLink(const std::wstring& target);
// Puts an opener in place; an empty one puts the shell back.
void SetLinkOpener(std::function<void(const std::wstring&)> opener);

}  // namespace kwz
