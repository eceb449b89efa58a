add_executable(bench_frente ${CMAKE_CURRENT_LIST_DIR}/frente.cpp ${PROJECT_SOURCE_DIR}/tests/fiscal/frente/AmbienteFrente.cpp
               ${PROJECT_SOURCE_DIR}/tests/registers/AmbienteClientes.cpp)
target_link_libraries(bench_frente PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_frente>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_ecf>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_stock>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_registers>"
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_financeiro>" balcora_testframework GTest::gtest)
