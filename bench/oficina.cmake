add_executable(bench_oficina ${CMAKE_CURRENT_LIST_DIR}/oficina.cpp)
# Linked as the workshop's test program is: the fleet's service-order printouts register
# themselves through the sale note's hooks, which bring the sale area and what it calls.
target_link_libraries(bench_oficina PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_frota>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_agenda>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_laticinio>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_suporte>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_sales>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_stock>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_emissao>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_ecf>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_compras>"
                      balcora_registers balcora_testframework)
