add_executable(bench_medicina ${CMAKE_CURRENT_LIST_DIR}/medicina.cpp)
target_link_libraries(bench_medicina PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_medicina>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_invoices>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_emissao>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_ecf>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_compras>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_sales>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_stock>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>" balcora_suporte
                      balcora_registers balcora_testframework)
