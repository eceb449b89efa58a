add_executable(bench_sped_fiscal ${CMAKE_CURRENT_LIST_DIR}/sped_fiscal.cpp)
target_link_libraries(bench_sped_fiscal PRIVATE balcora_sped)
