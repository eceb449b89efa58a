add_executable(bench_escola ${CMAKE_CURRENT_LIST_DIR}/escola.cpp)
target_link_libraries(bench_escola PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_escola>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>"
  balcora_suporte balcora_framework balcora_registers balcora_testframework)
