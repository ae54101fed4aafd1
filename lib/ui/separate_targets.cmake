# The code-list stores and the library's empty hooks stay out of lib_ui: a program links one
# store (lib_ui_codelist, the plain work file, or lib_ui_codelist_btv, the record-manager work
# file) and either its own form and list hooks or lib_ui_nohooks.
get_target_property(_lib_ui_sources lib_ui SOURCES)
list(FILTER _lib_ui_sources EXCLUDE REGEX "/(codelist|codelist_btv|nohooks)\\.cpp$")
set_property(TARGET lib_ui PROPERTY SOURCES ${_lib_ui_sources})

function(_lib_ui_part name source)
  add_library(${name} STATIC ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KELBRY_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

_lib_ui_part(lib_ui_codelist codelist.cpp lib_ui lib_system)
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/codelist_btv.cpp)
  _lib_ui_part(lib_ui_codelist_btv codelist_btv.cpp lib_ui lib_calc lib_system platform_recmgr)
endif()
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/nohooks.cpp)
  _lib_ui_part(lib_ui_nohooks nohooks.cpp lib_ui)
endif()
