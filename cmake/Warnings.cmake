# Warnings for the project's own targets (not for third-party sources).
function(yavo_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>)
endfunction()

# Windows targets: Unicode API, no min/max macros, Vista and later.
function(yavo_windows_defs target)
  target_compile_definitions(${target} PUBLIC UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
    _WIN32_WINNT=0x0601 WINVER=0x0601)
endfunction()

# Windows programs whose entry point is wmain or wWinMain.
function(yavo_unicode_entry target)
  target_compile_options(${target} PRIVATE -municode)
  target_link_options(${target} PRIVATE -municode)
endfunction()
