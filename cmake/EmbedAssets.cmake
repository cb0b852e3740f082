# kova_embed_assets(<target> <folder> [DEPENDS ...])
# Makes the static library <target>, which defines kova_asset_table()
# (embedded_assets.hpp) for every file below <folder>. DEPENDS names the files
# or targets that produce the folder; without it the folder's files, as found
# when CMake runs, are the dependencies.
set(KOVA_EMBED_ASSETS_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/../tools/assets/include)

function(kova_embed_assets target folder)
  cmake_parse_arguments(E "" "" "DEPENDS" ${ARGN})
  if(NOT E_DEPENDS)
    file(GLOB_RECURSE E_DEPENDS CONFIGURE_DEPENDS ${folder}/*)
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND kova_asset_gen --input ${folder} --output ${source}
    DEPENDS kova_asset_gen ${E_DEPENDS}
    COMMENT "Embedding ${folder} as ${target}"
    VERBATIM)
  add_library(${target} STATIC ${source})
  target_include_directories(${target} PUBLIC ${KOVA_EMBED_ASSETS_INCLUDE_DIR})
  target_link_libraries(${target} PUBLIC fw_core)
endfunction()
