# Layers the build enforces. Each source folder src/<folder> is one static
# library vasp_<folder> that links only the layers below it. A library sees
# its own folder and the folders of what it links, and nothing else: its
# include root in the build tree holds one link, <folder> -> src/<folder>,
# and the roots of lower layers arrive with their targets. An #include of a
# higher layer therefore fails to compile.
#
# Headers are checked the same way: every header is compiled on its own in
# its layer's context (vasp_<folder>_headers), so a header that reaches
# upward, or that needs an include it does not make, fails the build too.

set(VASP_LAYER_ROOT "${CMAKE_BINARY_DIR}/layers")

# vasp_include_root(<target> <folder>): gives <target> the include root that
# exposes src/<folder> as "<folder>/...".
function(vasp_include_root target folder)
  set(root "${VASP_LAYER_ROOT}/${folder}")
  file(MAKE_DIRECTORY "${root}")
  if(NOT EXISTS "${root}/${folder}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

# vasp_header_check(<target> <headers...>): one translation unit per header,
# compiled with <target>'s include path only.
function(vasp_header_check target)
  set(units)
  foreach(header ${ARGN})
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}/src" "${header}")
    set(unit "${CMAKE_BINARY_DIR}/header_check/${relative}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "#include \"${relative}\"\n" @ONLY)
    list(APPEND units "${unit}")
  endforeach()
  if(units)
    add_library(${target}_headers OBJECT ${units})
    target_link_libraries(${target}_headers PRIVATE ${target})
  endif()
endfunction()

# vasp_layer(<folder> [LINKS <lower layer targets...>] [EXTRA <subfolders...>]):
# the library of src/<folder> (and the listed subfolders) and its header check.
function(vasp_layer folder)
  cmake_parse_arguments(LAYER "" "" "LINKS;EXTRA" ${ARGN})
  set(target vasp_${folder})
  set(globs "src/${folder}/*.cpp")
  set(header_globs "src/${folder}/*.h")
  foreach(sub ${LAYER_EXTRA})
    list(APPEND globs "src/${folder}/${sub}/*.cpp")
    list(APPEND header_globs "src/${folder}/${sub}/*.h")
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  file(GLOB headers CONFIGURE_DEPENDS ${header_globs})
  # The entry points are the executables' own, not part of the library.
  list(FILTER sources EXCLUDE REGEX "/src/app/(main|EditorMain)\\.cpp$")
  add_library(${target} STATIC ${sources})
  vasp_include_root(${target} ${folder})
  if(LAYER_LINKS)
    target_link_libraries(${target} PUBLIC ${LAYER_LINKS})
  endif()
  vasp_header_check(${target} ${headers})
endfunction()
