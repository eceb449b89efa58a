add_executable(bench_sped_janelas ${CMAKE_CURRENT_LIST_DIR}/sped_janelas.cpp ${PROJECT_SOURCE_DIR}/tests/fiscal/spedjanelas/MesFiscal.cpp)
target_link_libraries(bench_sped_janelas PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_sped_janela>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_sintegra_janela>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_emissao>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_ecf>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_stock>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_compras>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>"
                      balcora_registers balcora_testframework)
