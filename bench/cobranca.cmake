add_executable(bench_cobranca ${CMAKE_CURRENT_LIST_DIR}/cobranca.cpp)
target_link_libraries(bench_cobranca PRIVATE balcora_cobranca)
