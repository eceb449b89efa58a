# The NF-e tool panel of the point-of-sale program against the local tax-authority test service.
add_executable(bench_ferramentas_nfe ${CMAKE_CURRENT_LIST_DIR}/ferramentas_nfe.cpp)
target_link_libraries(bench_ferramentas_nfe PRIVATE balcora_testnfce)
