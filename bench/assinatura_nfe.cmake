# Signing and verifying a 100-item NF-e (needs the test PKI and sample documents of the tests).
if(TARGET balcora_amostras_nfe AND TARGET balcora_servico_sefaz)
  add_executable(bench_assinatura_nfe ${CMAKE_CURRENT_LIST_DIR}/assinatura_nfe.cpp)
  target_link_libraries(bench_assinatura_nfe PRIVATE balcora_nfe balcora_security balcora_servico_sefaz balcora_amostras_nfe Qt6::Core)
endif()
