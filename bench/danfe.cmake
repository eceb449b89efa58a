add_executable(bench_danfe ${CMAKE_CURRENT_LIST_DIR}/danfe.cpp ${PROJECT_SOURCE_DIR}/tests/fiscal/danfe/Amostras.cpp)
target_include_directories(bench_danfe PRIVATE ${PROJECT_SOURCE_DIR}/tests/fiscal/danfe)
target_link_libraries(bench_danfe PRIVATE balcora_nfe balcora_report Qt6::Widgets)
