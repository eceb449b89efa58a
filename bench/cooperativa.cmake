add_executable(bench_cooperativa ${CMAKE_CURRENT_LIST_DIR}/cooperativa.cpp)
target_link_libraries(bench_cooperativa PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_cooperativa>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>"
  balcora_framework balcora_registers balcora_testframework)
