#include "exceptions.h"

#include "strings.h"

namespace kwz {

Exception::Exception(std::wstring message)
    : message_(std::move(message)), narrow_(WideToUtf8(message_)) {}

}  // namespace kwz
