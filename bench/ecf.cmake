add_executable(bench_ecf ${CMAKE_CURRENT_LIST_DIR}/ecf.cpp)
target_link_libraries(bench_ecf PRIVATE balcora_testecf)
