# Third-party code, all from Debian's packages (see scripts/bootstrap.sh).

# LZMA SDK C sources (lzma-dev).
set(LZMA_SDK_DIR /usr/include/lzma CACHE PATH "LZMA SDK C sources")
add_library(lzmasdk STATIC
  ${LZMA_SDK_DIR}/LzmaDec.c ${LZMA_SDK_DIR}/LzmaEnc.c ${LZMA_SDK_DIR}/LzFind.c)
target_include_directories(lzmasdk SYSTEM PUBLIC ${LZMA_SDK_DIR})
target_compile_definitions(lzmasdk PUBLIC _7ZIP_ST)
set_target_properties(lzmasdk PROPERTIES POSITION_INDEPENDENT_CODE ON)
yavo_speed_critical(${LZMA_SDK_DIR}/LzmaDec.c)

# rapidxml (header only).
add_library(rapidxml INTERFACE)
target_include_directories(rapidxml SYSTEM INTERFACE /usr/include/rapidxml)

# GoogleTest from Debian's sources, built with the current toolchain.
if(YAVO_BUILD_TESTS AND NOT YAVO_HOST_TOOLS_ONLY)
  set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# zlib (zlib1g-dev natively, libz-mingw-w64-dev in the MinGW sysroot). The
# Windows executable links it statically: it must import no zlib DLL.
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)
