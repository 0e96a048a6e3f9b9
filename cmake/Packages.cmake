# Making packages at build time with the host ipk (tools/ipk sets the global
# properties YAVO_HOST_IPK, the program, and YAVO_HOST_IPK_DEPENDS, what a
# command running it depends on).
include_guard(GLOBAL)

set(YAVO_PACKAGE_LEVEL 9 CACHE STRING "LZMA level (0-9) of the packages the build embeds")

# yavo_pack(OUTPUT file DIR folder [LEVEL n] [DEPENDS ...])
# Adds a custom command that packs every file below DIR into OUTPUT with the
# build's package seed, at LEVEL (default YAVO_PACKAGE_LEVEL). It runs again
# when a file below DIR, the host ipk or one of DEPENDS changes; a target
# that lists OUTPUT among its sources or DEPENDS gets the package made.
function(yavo_pack)
  cmake_parse_arguments(P "" "OUTPUT;DIR;LEVEL" "DEPENDS" ${ARGN})
  if(NOT P_OUTPUT OR NOT P_DIR)
    message(FATAL_ERROR "yavo_pack needs OUTPUT and DIR")
  endif()
  if(NOT DEFINED P_LEVEL)
    set(P_LEVEL ${YAVO_PACKAGE_LEVEL})
  endif()
  if(NOT P_LEVEL MATCHES "^[0-9]$")
    message(FATAL_ERROR "yavo_pack: LEVEL must be 0 to 9, not ${P_LEVEL}")
  endif()
  get_property(ipk GLOBAL PROPERTY YAVO_HOST_IPK)
  get_property(ipk_depends GLOBAL PROPERTY YAVO_HOST_IPK_DEPENDS)
  if(NOT ipk)
    message(FATAL_ERROR "yavo_pack: the host ipk is not known yet (add tools/ first)")
  endif()
  get_filename_component(dir ${P_DIR} ABSOLUTE)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*)
  add_custom_command(OUTPUT ${P_OUTPUT}
    COMMAND ${ipk} pack --level ${P_LEVEL} --seed ${YAVO_PACKAGE_SEED} ${P_OUTPUT} ${dir}
    DEPENDS ${files} ${ipk_depends} ${P_DEPENDS}
    COMMENT "Packing ${P_DIR}"
    VERBATIM)
endfunction()
