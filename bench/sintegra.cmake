add_executable(bench_sintegra ${CMAKE_CURRENT_LIST_DIR}/sintegra.cpp)
target_link_libraries(bench_sintegra PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_sintegra_janela>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_emissao>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_ecf>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_stock>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_compras>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_registers>" balcora_testframework)
