add_executable(bench_acompanhamento ${CMAKE_CURRENT_LIST_DIR}/acompanhamento.cpp)
target_link_libraries(bench_acompanhamento PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_acompanhamento>"
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_registers>" balcora_framework balcora_testframework)
