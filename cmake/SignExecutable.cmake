# Signs a Windows executable in place with SHA-256 Authenticode.
# Run as a script: cmake -DEXE=file -DPKCS12=file -DPASSWORD_FILE=file
#   -DNAME=text -DURL=url [-DTIMESTAMP_URL=url] [-DOSSLSIGNCODE=program]
#   -P SignExecutable.cmake
#
# The password is read by the signing tool from PASSWORD_FILE; it never
# appears on a command line, in the output or in a file this script writes.
# The signature is written to a temporary file beside EXE that replaces EXE
# only when complete. A failed signing deletes EXE as well, so that the next
# build links it again instead of taking the unsigned file for finished.
#
# Without TIMESTAMP_URL the signature's signing-time attribute is taken from
# SOURCE_DATE_EPOCH when the environment sets it: the same key and input then
# give the same bytes (an RSA signature has no random part). Otherwise the
# tool writes the moment of signing.
cmake_minimum_required(VERSION 3.25)

foreach(required EXE PKCS12 PASSWORD_FILE NAME URL)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "SignExecutable: ${required} is not set")
  endif()
endforeach()
if(NOT OSSLSIGNCODE)
  set(OSSLSIGNCODE osslsigncode)
endif()
foreach(input EXE PKCS12 PASSWORD_FILE)
  if(NOT EXISTS "${${input}}")
    message(FATAL_ERROR "SignExecutable: ${input} names no file: ${${input}}")
  endif()
endforeach()

set(signed "${EXE}.signing")
file(REMOVE "${signed}")
set(args sign -pkcs12 "${PKCS12}" -readpass "${PASSWORD_FILE}" -h sha256 -n "${NAME}" -i "${URL}")
if(TIMESTAMP_URL)
  list(APPEND args -ts "${TIMESTAMP_URL}")
elseif(DEFINED ENV{SOURCE_DATE_EPOCH})
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SignExecutable: SOURCE_DATE_EPOCH is not a number of seconds: $ENV{SOURCE_DATE_EPOCH}")
  endif()
  list(APPEND args -time "$ENV{SOURCE_DATE_EPOCH}")
endif()
list(APPEND args -in "${EXE}" -out "${signed}")

execute_process(COMMAND "${OSSLSIGNCODE}" ${args}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS "${signed}")
  file(REMOVE "${signed}" "${EXE}")
  message(FATAL_ERROR "Signing ${EXE} failed (${result}); the unsigned file was deleted.\n${output}")
endif()
file(RENAME "${signed}" "${EXE}")
message(STATUS "Signed ${EXE}")
