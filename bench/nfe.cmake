add_executable(bench_nfe ${CMAKE_CURRENT_LIST_DIR}/nfe.cpp)
target_link_libraries(bench_nfe PRIVATE balcora_nfe Qt6::Core)
