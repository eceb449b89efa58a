# The NFC-e reports by user and by payment form over a month of 100,000 authorised notes.
add_executable(bench_relatorio_nfce ${CMAKE_CURRENT_LIST_DIR}/relatorio_nfce.cpp)
target_link_libraries(bench_relatorio_nfce PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_emissao>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_ecf>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_compras>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_sales>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_stock>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>" balcora_registers
                      balcora_testframework)
