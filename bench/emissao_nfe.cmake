add_executable(bench_emissao_nfe ${CMAKE_CURRENT_LIST_DIR}/emissao_nfe.cpp)
target_link_libraries(bench_emissao_nfe PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_emissao>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_ecf>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_stock>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_compras>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_registers>" balcora_testframework)
