# Sources compiled on their own in a unity build (see BALCORA_UNITY_BUILD): one path per line,
# from the source root, with the clash that keeps it apart after a "#".
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/CompiladosAParte.txt _balcora_a_parte REGEX "^[^#]")
list(TRANSFORM _balcora_a_parte REPLACE "[ \t]*#.*$" "")
list(TRANSFORM _balcora_a_parte PREPEND "${PROJECT_SOURCE_DIR}/")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/cmake/CompiladosAParte.txt)

# balcora_a_parte(<sources>...): marks the listed sources among <sources> to be compiled on their own.
function(balcora_a_parte)
  set(proprios ${ARGN})
  list(FILTER proprios INCLUDE REGEX "\\.cpp$")
  foreach(src ${proprios})
    if(src IN_LIST _balcora_a_parte)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# balcora_library(<name> [DIR <folder>] [RECURSE] [DEPS <targets>...] [USES <libraries>...])
# One static library from every .cpp/.h of a folder (and its sub-folders with RECURSE). Every
# library whose headers it includes is named, directly or through another library it names, in
# DEPS (linked with it) or in USES (business libraries the programs link whole beside it: linking
# them from here as well would put their objects twice in a program). tests/estrutura checks it.
function(balcora_library name)
  cmake_parse_arguments(A "RECURSE" "DIR" "DEPS;USES" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(A_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  endif()
  list(FILTER srcs EXCLUDE REGEX "/(tests|bench)/")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(cpps)
    balcora_a_parte(${cpps})
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    # Nothing written here yet: an empty library keeps the dependants linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
  set_property(TARGET ${name} PROPERTY BALCORA_USES ${A_USES})
  set_property(GLOBAL APPEND PROPERTY BALCORA_LIBRARIES ${name})
endfunction()

# balcora_write_dependency_map(<file>)
# Writes, for the dependency check, every library of the tree with the libraries it declares in DEPS
# or USES ("D <library> <dependency>") and its source files ("F <library> <path from the source root>").
# Groups of libraries (balcora_platform) are written with the libraries they stand for.
function(balcora_write_dependency_map file)
  get_property(libraries GLOBAL PROPERTY BALCORA_LIBRARIES)
  set(lines "")
  set(pending ${libraries})
  set(done "")
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST done)
      continue()
    endif()
    list(APPEND done ${lib})
    list(APPEND lines "L ${lib}")
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(deps ${lib} LINK_LIBRARIES)
      get_target_property(uses ${lib} BALCORA_USES)
      if(uses)
        list(APPEND deps ${uses})
      endif()
      get_target_property(srcs ${lib} SOURCES)
      get_target_property(dir ${lib} SOURCE_DIR)
      foreach(src ${srcs})
        cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE)
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${src} NORMALIZE inside)
        if(inside AND src MATCHES "\\.(cpp|h)$")
          cmake_path(RELATIVE_PATH src BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
          list(APPEND lines "F ${lib} ${src}")
        endif()
      endforeach()
    endif()
    foreach(dep ${deps})
      string(REGEX REPLACE "^\\$<LINK_LIBRARY:[A-Z_]+,(.*)>$" "\\1" dep "${dep}")
      if(dep MATCHES "^balcora_" AND TARGET ${dep})
        list(APPEND lines "D ${lib} ${dep}")
        list(APPEND pending ${dep})
      endif()
    endforeach()
  endwhile()
  list(JOIN lines "\n" text)
  file(WRITE ${file} "${text}\n")
endfunction()

# balcora_test(<name> [DIR <folder>] [LABELS <labels>...] [DEPS <targets>...] [WHOLE <libraries>...])
# One GoogleTest program from every .cpp of a test folder. Its test cases become CTest tests in
# groups of whole suites, one process per group (cmake/DescobreTestes.cmake says why and how).
# WHOLE libraries are linked with every object, so their menu entries and data modules registered
# from static initialisers exist (as in the programs).
function(balcora_test name)
  cmake_parse_arguments(A "" "DIR" "DEPS;LABELS;WHOLE" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  # A sub-folder with a CMakeLists.txt of its own is another test program (e.g. the area's server
  # tests): its cases are not compiled, nor run, here a second time.
  file(GLOB_RECURSE proprios LIST_DIRECTORIES false ${A_DIR}/*/CMakeLists.txt)
  foreach(p ${proprios})
    get_filename_component(sub ${p} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${sub}/")
  endforeach()
  balcora_a_parte(${srcs})
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} balcora_testsupport GTest::gtest GTest::gmock)
  foreach(lib ${A_WHOLE})
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
  target_compile_definitions(${name} PRIVATE BALCORA_FONTES="${PROJECT_SOURCE_DIR}")
  set(lista "${CMAKE_CURRENT_BINARY_DIR}/${name}_testes.cmake")
  list(JOIN A_LABELS "|" rotulos)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "PROGRAMA=$<TARGET_FILE:${name}>" -D "PASTA=${CMAKE_CURRENT_BINARY_DIR}"
            -D "SAIDA=${lista}" -D "ROTULOS=${rotulos}" -D TESTES_POR_PROCESSO=${BALCORA_TESTES_POR_PROCESSO}
            -D TEMPO_LISTAGEM=60 -P ${PROJECT_SOURCE_DIR}/cmake/DescobreTestes.cmake
    BYPRODUCTS ${lista}
    VERBATIM)
  # Until the program is built, CTest lists it as <name>_NOT_BUILT (.ci/run relies on that name).
  set(inclui "${CMAKE_CURRENT_BINARY_DIR}/${name}_inclui.cmake")
  file(WRITE ${inclui}
    "if(EXISTS \"${lista}\")\n  include(\"${lista}\")\nelse()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${inclui})
endfunction()
