add_executable(bench_lista_venda ${CMAKE_CURRENT_LIST_DIR}/lista_venda.cpp)
target_link_libraries(bench_lista_venda PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_sales>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_stock>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_emissao>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_ecf>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_compras>" balcora_registers balcora_testframework)
