add_executable(bench_contas ${CMAKE_CURRENT_LIST_DIR}/contas.cpp)
target_link_libraries(bench_contas PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>" balcora_framework balcora_registers balcora_testframework)
