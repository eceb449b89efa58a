add_executable(bench_compras ${CMAKE_CURRENT_LIST_DIR}/compras.cpp)
target_link_libraries(bench_compras PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_compras>" balcora_stock balcora_financeiro
                      balcora_registers balcora_testframework)
