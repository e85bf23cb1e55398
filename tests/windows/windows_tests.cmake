# xyscope.exe under wine on Xvfb. scripts/windows.sh --tests builds it into
# XYSCOPE_WINDOWS_BUILD; the fixture makes one wine prefix for the run,
# and the tests take turns with it.
set(XYSCOPE_WINDOWS_BUILD "${PROJECT_SOURCE_DIR}/build-win" CACHE PATH
  "Where scripts/windows.sh builds xyscope.exe, for the tests under wine")
set(wine_dir ${CMAKE_CURRENT_BINARY_DIR}/wine)
set(wine_e2e ${CMAKE_CURRENT_LIST_DIR}/wine_e2e.py)
add_test(NAME windows.prefix COMMAND ${Python3_EXECUTABLE} ${wine_e2e} --make-prefix ${wine_dir})
set_tests_properties(windows.prefix PROPERTIES LABELS windows FIXTURES_SETUP wine_prefix TIMEOUT 600
  SKIP_RETURN_CODE 77 RESOURCE_LOCK wine)
add_test(NAME windows.prefix_removed COMMAND ${Python3_EXECUTABLE} ${wine_e2e} --remove-prefix ${wine_dir})
set_tests_properties(windows.prefix_removed PROPERTIES LABELS windows FIXTURES_CLEANUP wine_prefix
  RESOURCE_LOCK wine)

set(WINE_TESTS
  WineTest.test_frames_equal_the_formulas_after_each_key_sequence
  WineTest.test_the_window_has_the_programs_title_and_icon
  WineTest.test_esc_writes_the_two_lines_byte_for_byte_and_exits_zero
  WineTest.test_closing_the_window_is_the_same_as_esc
  WineTest.test_ctrl_pause_writes_caret_c_and_exits_255
  WineTest.test_ctrl_c_in_the_console_is_ctrl_break
  WineTest.test_a_burst_of_1500_keys_is_handled_whole
  WineTest.test_amplitudes_wrap_at_16_bits
  WineTest.test_alt_enter_enters_and_leaves_full_screen
  WineTest.test_started_from_cmd_the_farewell_is_on_its_console_and_errorlevel_is_zero
  WineTest.test_alone_on_a_console_the_farewell_is_shown_in_a_message_box
  WineTest.test_no_display_meets_the_guard_and_exits_one
  FullHdTest.test_on_a_full_hd_screen_the_window_opens_at_scale_2
  WindowsBuildTest.test_unit_tests_built_with_mingw_pass_under_wine
  WindowsBuildTest.test_imports_are_only_what_windows_7_provides
  WindowsBuildTest.test_the_stripped_exe_is_at_most_1_mb
)
foreach(name IN LISTS WINE_TESTS)
  add_test(NAME windows.${name}
    COMMAND ${Python3_EXECUTABLE} ${wine_e2e} ${CMAKE_BINARY_DIR} ${XYSCOPE_WINDOWS_BUILD} ${wine_dir} ${name})
  set_tests_properties(windows.${name} PROPERTIES LABELS windows SKIP_RETURN_CODE 77 TIMEOUT 300
    FIXTURES_REQUIRED wine_prefix RESOURCE_LOCK wine)
endforeach()
