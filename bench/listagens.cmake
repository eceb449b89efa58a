add_executable(bench_listagens ${CMAKE_CURRENT_LIST_DIR}/listagens.cpp)
target_link_libraries(bench_listagens PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_listagens>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,balcora_stock>"
                      balcora_testframework)
