add_executable(bench_lote_boleta ${CMAKE_CURRENT_LIST_DIR}/lote_boleta.cpp)
target_link_libraries(bench_lote_boleta PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>" balcora_framework balcora_registers balcora_testframework)
