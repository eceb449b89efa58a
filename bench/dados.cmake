add_executable(bench_dados ${CMAKE_CURRENT_LIST_DIR}/dados.cpp)
target_link_libraries(bench_dados PRIVATE balcora_data balcora_testsupport)
