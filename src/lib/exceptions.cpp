/*
 * Keeps each program exception's message in UTF-16 with a UTF-8 copy for what(), and names any
 * caught exception by rethrowing it.
 */
#include "exceptions.h"

#include "strings.h"

namespace kwz {

Exception::Exception(std::wstring message)
    : message_(std::move(message)), narrow_(WideToUtf8(message_)) {}

std::wstring DescribeException(std::exception_ptr error, const std::wstring& unknown) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return Utf8ToWide(e.what());
    } catch (...) {
        return unknown;
    }
}

std::wstring DescribeCurrentException(const std::wstring& unknown) {
    return DescribeException(std::current_exception(), unknown);
}

}  // namespace kwz
