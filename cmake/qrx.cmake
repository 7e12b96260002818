# Helpers shared by the CMake files of src/, tests/ and bench/.

set_property(GLOBAL PROPERTY QRX_LIBRARIES "")

# qrx_library(<name> [DIRS <folder>...] [LIBS <link item>...])
# One static library from the .cpp files of the current folder (and of the
# extra DIRS given relative to it). Headers are included as "folder/File.h"
# from src/.
function(qrx_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${more})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PUBLIC QRX_BUNDLE_IDENTIFIER="${QRX_BUNDLE_IDENTIFIER}"
                             QRX_VERSION="${PROJECT_VERSION}")
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Network
                        ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY QRX_LIBRARIES ${name})
endfunction()

# qrx_link_framework(<target>): links every framework library, rescanned as
# one group so that the order of the static libraries does not matter.
function(qrx_link_framework target)
  get_property(libs GLOBAL PROPERTY QRX_LIBRARIES)
  list(JOIN libs "," joined)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${joined}>")
endfunction()
