add_executable(bench_frete ${CMAKE_CURRENT_LIST_DIR}/frete.cpp)
target_link_libraries(bench_frete PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_frete>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>"
  balcora_framework balcora_registers balcora_testframework)
