add_executable(bench_importacao_xml ${CMAKE_CURRENT_LIST_DIR}/importacao_xml.cpp)
target_link_libraries(bench_importacao_xml PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_invoices>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_emissao>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_ecf>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_compras>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_sales>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_stock>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>" balcora_registers
                      balcora_testframework)
target_compile_definitions(bench_importacao_xml PRIVATE BALCORA_FONTES="${PROJECT_SOURCE_DIR}")
