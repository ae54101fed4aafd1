# The code-list stores and the library's empty hooks stay out of lib_ui: a program links one
# store (lib_ui_codelist, the plain work file, or lib_ui_codelist_btv, the record-manager work
# file). The library's empty hooks (lib_ui_nohooks) come after lib_ui on every link line and
# stand in for any hook pair the program does not define itself: each empty pair is its own
# object, so a program that writes one pair still takes the other from lib_ui_nohooks. What the
# two stores share (codelist_pages.cpp) is compiled into each of them.
get_target_property(_lib_ui_sources lib_ui SOURCES)
list(FILTER _lib_ui_sources EXCLUDE REGEX "/(codelist|codelist_btv|codelist_pages|nohooks_[a-z]+)\\.cpp$")
set_property(TARGET lib_ui PROPERTY SOURCES ${_lib_ui_sources})

function(_lib_ui_part name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KELBRY_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

set(_codelist_pages ${CMAKE_CURRENT_SOURCE_DIR}/codelist_pages.cpp)
_lib_ui_part(lib_ui_codelist SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/codelist.cpp ${_codelist_pages}
             DEPS lib_ui lib_system)
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/codelist_btv.cpp)
  _lib_ui_part(lib_ui_codelist_btv SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/codelist_btv.cpp
               ${_codelist_pages}
               DEPS lib_ui lib_calc lib_system platform_recmgr)
endif()
file(GLOB _nohooks_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/nohooks_*.cpp)
if(_nohooks_sources)
  _lib_ui_part(lib_ui_nohooks SOURCES ${_nohooks_sources})
  target_link_libraries(lib_ui PUBLIC lib_ui_nohooks)
endif()
