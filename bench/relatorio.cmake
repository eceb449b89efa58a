add_executable(bench_relatorio ${CMAKE_CURRENT_LIST_DIR}/relatorio.cpp)
target_link_libraries(bench_relatorio PRIVATE balcora_report Qt6::Widgets)
