# A cargo manifest through the command monitor, from entry file to answer file, against the local test service.
if(TARGET balcora_servico_sefaz)
  add_executable(bench_mdfe ${CMAKE_CURRENT_LIST_DIR}/mdfe.cpp ${PROJECT_SOURCE_DIR}/tests/fiscal/monitor/DocumentoTeste.cpp)
  target_include_directories(bench_mdfe PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(bench_mdfe PRIVATE balcora_monitor_fiscal balcora_servico_sefaz Qt6::Gui)
  target_compile_definitions(bench_mdfe PRIVATE BALCORA_SCHEMAS_MONITOR="${PROJECT_SOURCE_DIR}/fiscal/nfe/schemas/PL_009_V4")
endif()
