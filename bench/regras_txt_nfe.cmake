# Business-rule check and TXT reading of a 990-item NF-e (the sample documents of the tests).
if(TARGET balcora_amostras_nfe)
  add_executable(bench_regras_txt_nfe ${CMAKE_CURRENT_LIST_DIR}/regras_txt_nfe.cpp)
  target_link_libraries(bench_regras_txt_nfe PRIVATE balcora_nfe balcora_amostras_nfe Qt6::Core)
endif()
