# Run after a test program is linked (cmake -P): lists its test cases and writes the CTest file that
# runs them in groups, one process per group. Each process of a test program pays about 0.6 s of
# processor time before its first test (loading the program and Qt, starting the embedded engine):
# more than a typical test itself. A group is whole test suites in the program's order, up to
# TESTES_POR_PROCESSO cases (a larger suite is split in parts of that size); its CTest name is the
# suites' names joined by "+" ("Suite#2" for the second part of a split suite), so `ctest -R Suite`
# still picks a suite. A single case runs as before with `<program> --gtest_filter=Suite.Case`.
#
# Suites named "...Filho" are the children that concurrency tests start as other processes; run on
# their own they skip, so they stay alone in their group and CTest reports that group as skipped.
# Suites named "...Lenta" hold cases of minutes each (a whole database built, filled and upgraded):
# each case runs as a process of its own, named "Suite.Case", so that neither the test timeout
# nor one busy processor is shared by several of them.
#
# Expects PROGRAMA, PASTA (working folder), SAIDA (file to write), ROTULOS (labels, "|"-separated,
# may be empty), TESTES_POR_PROCESSO and TEMPO_LISTAGEM (seconds).
cmake_minimum_required(VERSION 3.25)   # the policies of the project (if(TRUE) and the like)
execute_process(
  COMMAND "${PROGRAMA}" --gtest_list_tests
  WORKING_DIRECTORY "${PASTA}"
  TIMEOUT ${TEMPO_LISTAGEM}
  RESULT_VARIABLE resultado
  OUTPUT_VARIABLE listagem
  ERROR_VARIABLE erros)
if(NOT resultado EQUAL 0)
  file(REMOVE "${SAIDA}")
  message(FATAL_ERROR "${PROGRAMA} --gtest_list_tests falhou (${resultado}):\n${listagem}\n${erros}")
endif()

# The listing: "Suite." lines, each followed by its "  Case" lines; parameterised cases carry a
# "  # GetParam() = ..." comment.
string(REPLACE ";" "\\;" listagem "${listagem}")
string(REPLACE "\n" ";" linhas "${listagem}")
set(suites "")
foreach(linha IN LISTS linhas)
  string(REGEX REPLACE "#.*" "" linha "${linha}")
  string(STRIP "${linha}" nome)
  if(nome STREQUAL "")
    continue()
  endif()
  if(linha MATCHES "^ ")
    if(NOT suite)
      message(FATAL_ERROR "${PROGRAMA}: caso sem suíte na listagem: ${linha}")
    endif()
    list(APPEND casos_${suite} "${nome}")
  elseif(nome MATCHES "^(.+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    string(MAKE_C_IDENTIFIER "${suite}" id)
    set(suite ${id})
    set(nome_${id} "${CMAKE_MATCH_1}")
    set(casos_${id} "")
    list(APPEND suites ${id})
  endif()
endforeach()

string(REPLACE "|" ";" rotulos "${ROTULOS}")
set(texto "")
set(total 0)

# acrescenta(<nome na CTest> <filtro> <só filhos>)
macro(acrescenta nome filtro filhos)
  string(APPEND texto "add_test([==[${nome}]==] \"${PROGRAMA}\" [==[--gtest_filter=${filtro}]==])\n")
  string(APPEND texto "set_tests_properties([==[${nome}]==] PROPERTIES WORKING_DIRECTORY \"${PASTA}\"")
  if(rotulos)
    string(APPEND texto " LABELS \"${rotulos}\"")
  endif()
  if(${filhos})
    string(APPEND texto " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
  endif()
  string(APPEND texto ")\n")
  math(EXPR total "${total} + 1")
endmacro()

set(grupo_nomes "")
set(grupo_filtros "")
set(grupo_casos 0)
macro(fecha_grupo)
  if(grupo_nomes)
    list(JOIN grupo_nomes "+" grupo_nome)
    list(JOIN grupo_filtros ":" grupo_filtro)
    acrescenta("${grupo_nome}" "${grupo_filtro}" FALSE)
  endif()
  set(grupo_nomes "")
  set(grupo_filtros "")
  set(grupo_casos 0)
endmacro()

foreach(id IN LISTS suites)
  set(s "${nome_${id}}")
  list(LENGTH casos_${id} casos)
  if(casos EQUAL 0)
    continue()
  endif()
  if(s MATCHES "Filho$")
    fecha_grupo()
    acrescenta("${s}" "${s}.*" TRUE)
  elseif(s MATCHES "Lenta$")
    fecha_grupo()
    foreach(c IN LISTS casos_${id})
      acrescenta("${s}.${c}" "${s}.${c}" FALSE)
    endforeach()
  elseif(casos GREATER TESTES_POR_PROCESSO)
    fecha_grupo()
    set(parte 0)
    set(filtro "")
    set(dentro 0)
    foreach(c IN LISTS casos_${id})
      list(APPEND filtro "${s}.${c}")
      math(EXPR dentro "${dentro} + 1")
      if(dentro EQUAL TESTES_POR_PROCESSO)
        math(EXPR parte "${parte} + 1")
        list(JOIN filtro ":" f)
        acrescenta("${s}#${parte}" "${f}" FALSE)
        set(filtro "")
        set(dentro 0)
      endif()
    endforeach()
    if(filtro)
      math(EXPR parte "${parte} + 1")
      list(JOIN filtro ":" f)
      acrescenta("${s}#${parte}" "${f}" FALSE)
    endif()
  else()
    math(EXPR soma "${grupo_casos} + ${casos}")
    if(soma GREATER TESTES_POR_PROCESSO)
      fecha_grupo()
    endif()
    list(APPEND grupo_nomes "${s}")
    list(APPEND grupo_filtros "${s}.*")
    math(EXPR grupo_casos "${grupo_casos} + ${casos}")
  endif()
endforeach()
fecha_grupo()

if(total EQUAL 0)
  message(FATAL_ERROR "${PROGRAMA} não listou nenhum teste")
endif()
file(WRITE "${SAIDA}" "${texto}")
