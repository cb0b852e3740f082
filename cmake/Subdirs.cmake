# kova_add_subdirs(): adds every child folder that has a CMakeLists.txt, in
# name order, so each component owns its own build file.
macro(kova_add_subdirs)
  file(GLOB _kova_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _kova_children)
  foreach(_kova_child IN LISTS _kova_children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_kova_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_kova_child}/CMakeLists.txt)
      add_subdirectory(${_kova_child})
    endif()
  endforeach()
endmacro()
