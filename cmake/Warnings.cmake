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

# Sources whose loops the time of an installation depends on (decoding,
# deciphering, checksums): compiled at the release build type's level even
# where the rest of the Windows code is optimised for size. Call it in the
# folder that adds the sources to their target.
function(yavo_speed_critical)
  if(WIN32)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS $<$<CONFIG:Release>:-O3>)
  endif()
endfunction()
