# The program's unit tests, built for Linux and for Windows alike.
set(XYSCOPE_PROGRAM_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cp866_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_changes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keys_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphics_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_queue_test.cpp
)
