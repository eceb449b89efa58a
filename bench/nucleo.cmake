add_executable(bench_nucleo ${CMAKE_CURRENT_LIST_DIR}/nucleo.cpp)
target_link_libraries(bench_nucleo PRIVATE balcora_framework balcora_testsupport)
