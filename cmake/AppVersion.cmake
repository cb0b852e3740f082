# The application's version has one source: "version" in config/app.json.
# Read before project(), so that the project and its Debian package take it
# from there, and written into the two generated headers that carry it into
# the build: the constant of the command app_version, and the values of the
# Windows version resource. A change of config/app.json configures again.
set(KOVA_APP_CONFIG ${CMAKE_CURRENT_LIST_DIR}/../config/app.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KOVA_APP_CONFIG})
file(READ ${KOVA_APP_CONFIG} _kova_app_json)
string(JSON KOVA_VERSION ERROR_VARIABLE _kova_version_error GET "${_kova_app_json}" version)
if(_kova_version_error)
  message(FATAL_ERROR "config/app.json: no version: ${_kova_version_error}")
endif()
# Three numbers without leading zeros, then an optional pre-release and build
# part; the program parses it fully when it builds its context.
if(NOT KOVA_VERSION MATCHES "^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)(-[0-9A-Za-z.-]+)?(\\+[0-9A-Za-z.-]+)?$")
  message(FATAL_ERROR "config/app.json: version \"${KOVA_VERSION}\" is not a semantic version")
endif()
set(KOVA_VERSION_NUMBERS ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
# The Windows resource's four numbers: the three, then 0.
set(KOVA_VERSION_RESOURCE_NUMBERS ${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0)

set(KOVA_VERSION_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated/version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../config/app_version.hpp.in
               ${KOVA_VERSION_INCLUDE_DIR}/config/app_version.hpp @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../config/windows/kova_version.h.in
               ${KOVA_VERSION_INCLUDE_DIR}/kova_version.h @ONLY)
