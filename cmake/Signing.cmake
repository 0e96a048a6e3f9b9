# Optional Authenticode signing of the setup program. A vendor names a PKCS#12
# file with the code-signing certificate and its key, and a file holding its
# password; the cache keeps only those paths, never the password.
include_guard(GLOBAL)

set(YAVO_SIGN_PKCS12 "" CACHE FILEPATH
    "PKCS#12 file with the code-signing certificate and key (empty: the setup program is not signed)")
set(YAVO_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the password of YAVO_SIGN_PKCS12 (one line)")
set(YAVO_SIGN_TIMESTAMP_URL "" CACHE STRING
    "RFC 3161 time-stamp server for the signature (empty: no time stamp)")
set(YAVO_SIGN_NAME "YAVO Setup" CACHE STRING "Program name written into the signature")
set(YAVO_SIGN_URL "https://www.yavo.example/" CACHE STRING "Web address written into the signature")

find_program(YAVO_OSSLSIGNCODE osslsigncode DOC "Authenticode signing tool")

if(YAVO_SIGN_PKCS12)
  if(NOT YAVO_SIGN_PASSWORD_FILE)
    message(FATAL_ERROR "YAVO_SIGN_PKCS12 is set: name the file with its password in YAVO_SIGN_PASSWORD_FILE")
  endif()
  foreach(input YAVO_SIGN_PKCS12 YAVO_SIGN_PASSWORD_FILE)
    if(NOT IS_ABSOLUTE "${${input}}" OR NOT EXISTS "${${input}}")
      message(FATAL_ERROR "${input} must name an existing file by its full path: ${${input}}")
    endif()
  endforeach()
  if(NOT YAVO_OSSLSIGNCODE)
    message(FATAL_ERROR "Signing needs osslsigncode (scripts/bootstrap.sh installs it)")
  endif()
endif()

# yavo_sign_executable(target): when signing is configured, the target's
# executable is signed right after it is linked. The signing script gets the
# paths only; the tool reads the password from its file.
function(yavo_sign_executable target)
  if(NOT YAVO_SIGN_PKCS12)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> -DPKCS12=${YAVO_SIGN_PKCS12}
            -DPASSWORD_FILE=${YAVO_SIGN_PASSWORD_FILE} -DNAME=${YAVO_SIGN_NAME} -DURL=${YAVO_SIGN_URL}
            -DTIMESTAMP_URL=${YAVO_SIGN_TIMESTAMP_URL} -DOSSLSIGNCODE=${YAVO_OSSLSIGNCODE}
            -P ${CMAKE_SOURCE_DIR}/cmake/SignExecutable.cmake
    COMMENT "Signing ${target}"
    VERBATIM)
endfunction()
