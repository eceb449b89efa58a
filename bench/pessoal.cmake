add_executable(bench_pessoal ${CMAKE_CURRENT_LIST_DIR}/pessoal.cpp)
target_link_libraries(bench_pessoal PRIVATE balcora_registers balcora_testsupport GTest::gtest)
