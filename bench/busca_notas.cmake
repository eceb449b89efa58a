add_executable(bench_busca_notas ${CMAKE_CURRENT_LIST_DIR}/busca_notas.cpp)
target_link_libraries(bench_busca_notas PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_invoices>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_emissao>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_ecf>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_compras>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_sales>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_stock>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>" balcora_registers
                      balcora_testframework)
