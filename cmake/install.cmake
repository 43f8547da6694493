# What `cmake --install <build> [--prefix <dir>]` puts in place:
#
#   bin/kestrane                                  the program
#   lib/libkestrane.so.1.0.0, .so.1, .so          the shared library and its links
#   lib/libkestrane.a                             the static library
#   include/kestrane/kestrane.h ...               the public header and those it includes
#   lib/pkgconfig/kestrane.pc                     for pkg-config
#   lib/cmake/kestrane/kestraneConfig.cmake ...   for find_package(kestrane): the
#                                                 targets kestrane::kestrane (shared)
#                                                 and kestrane::kestrane_static
#
# (lib/ is GNUInstallDirs' library directory, lib/x86_64-linux-gnu under
# /usr on Debian.) Every file is found relative to where it was installed,
# so a tree installed with one prefix keeps working when it is moved.
include(CMakePackageConfigHelpers)

set(KESTRANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kestrane)
set(KESTRANE_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The public header and every header it includes, found by following the
# `#include "..."` lines from kestrane.h: a header that joins the interface
# is installed without a second list to keep in step.
set(pending kestrane.h)
set(KESTRANE_PUBLIC_HEADERS)
while(pending)
  list(POP_FRONT pending header)
  if(${CMAKE_CURRENT_SOURCE_DIR}/lib/${header} IN_LIST KESTRANE_PUBLIC_HEADERS)
    continue()
  endif()
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/lib/${header})
    message(FATAL_ERROR "the public headers include ${header}, which is not in lib/")
  endif()
  list(APPEND KESTRANE_PUBLIC_HEADERS ${CMAKE_CURRENT_SOURCE_DIR}/lib/${header})
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/lib/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    list(APPEND pending ${included})
  endforeach()
endwhile()
# A header that changes what it includes changes the installed set.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KESTRANE_PUBLIC_HEADERS})

# The static library is C++ inside: a C program that links it needs the C++
# runtime as well, which a C++ link brings by itself. The shared library
# carries its runtime inside and needs nothing.
set(KESTRANE_STATIC_RUNTIME stdc++ m)
foreach(runtime IN LISTS KESTRANE_STATIC_RUNTIME)
  target_link_libraries(kestrane_static INTERFACE $<$<LINK_LANGUAGE:C>:${runtime}>)
  string(APPEND KESTRANE_PC_LIBS_PRIVATE " -l${runtime}")
endforeach()

install(TARGETS kestrane kestrane_static
  EXPORT kestraneTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kestrane_program)
  install(TARGETS kestrane_program RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${KESTRANE_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrane)

# find_package(kestrane [1.x]): the exported targets, and a version file that
# accepts any request with the same major version.
install(EXPORT kestraneTargets NAMESPACE kestrane:: DESTINATION ${KESTRANE_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kestraneConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/kestraneConfig.cmake
  INSTALL_DESTINATION ${KESTRANE_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/kestraneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kestraneConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/kestraneConfigVersion.cmake
  DESTINATION ${KESTRANE_CMAKE_DIR})

# kestrane.pc finds the prefix from its own place (pkg-config's ${pcfiledir}),
# since `cmake --install --prefix` may install elsewhere than the prefix this
# tree was configured with. Directories given as absolute paths stay as given.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(KESTRANE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(KESTRANE_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(KESTRANE_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH up /${KESTRANE_PKGCONFIG_DIR} /)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(KESTRANE_PC_PREFIX "\${pcfiledir}/${up}")
  set(KESTRANE_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(KESTRANE_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrane.pc.in ${CMAKE_CURRENT_BINARY_DIR}/kestrane.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kestrane.pc DESTINATION ${KESTRANE_PKGCONFIG_DIR})
