add_executable(bench_ecf_nfce ${CMAKE_CURRENT_LIST_DIR}/ecf_nfce.cpp)
target_link_libraries(bench_ecf_nfce PRIVATE balcora_testnfce)
