# xyscope.exe under wine on Xvfb. scripts/windows.sh --tests builds it into
# XYSCOPE_WINDOWS_BUILD, and the 32-bit one into XYSCOPE_WINDOWS32_BUILD;
# a fixture makes one wine prefix for each, and the tests take turns with
# them.
set(XYSCOPE_WINDOWS_BUILD "${PROJECT_SOURCE_DIR}/build-win" CACHE PATH
  "Where scripts/windows.sh builds xyscope.exe, for the tests under wine")
set(XYSCOPE_WINDOWS32_BUILD "${PROJECT_SOURCE_DIR}/build-win32" CACHE PATH
  "Where scripts/windows.sh builds the 32-bit xyscope.exe, for the tests under 32-bit wine")
set(wine_e2e ${CMAKE_CURRENT_LIST_DIR}/wine_e2e.py)

set(WINE_TESTS
  WineTest.test_frames_equal_the_formulas_after_each_key_sequence
  WineTest.test_the_window_has_the_programs_title_and_icon
  WineTest.test_esc_writes_the_two_lines_byte_for_byte_and_exits_zero
  WineTest.test_a_farewell_that_cannot_be_written_is_one_line_and_exit_code_2
  WineTest.test_closing_the_window_is_the_same_as_esc
  WineTest.test_ctrl_pause_writes_caret_c_and_exits_255
  WineTest.test_ctrl_c_in_the_console_is_ctrl_break
  WineTest.test_a_burst_of_1500_keys_is_handled_whole
  WineTest.test_amplitudes_wrap_at_16_bits
  WineTest.test_alt_enter_enters_and_leaves_full_screen
  WineTest.test_a_held_alt_enter_toggles_full_screen_once
  WineTest.test_started_from_cmd_the_farewell_is_on_its_console_and_errorlevel_is_zero
  WineTest.test_alone_on_a_console_the_farewell_is_shown_in_a_message_box
  WineTest.test_no_display_meets_the_guard_and_exits_one
  WineTest.test_started_with_no_window_for_its_console_the_farewell_is_shown_in_a_message_box
  FullHdTest.test_on_a_full_hd_screen_the_window_opens_at_scale_2
  ScreenChangeTest.test_full_screen_follows_a_change_of_resolution
  ScreenChangeTest.test_a_window_that_no_longer_fits_is_fitted_to_the_new_screen
  ScreenChangeTest.test_on_a_screen_too_small_for_the_window_the_frame_is_full_screen_at_scale_1
  ScreenChangeTest.test_on_a_screen_smaller_than_the_frame_the_whole_frame_is_scaled_down
  WindowsBuildTest.test_unit_tests_built_with_mingw_pass_under_wine
  WindowsBuildTest.test_imports_are_only_what_windows_7_provides
  WindowsBuildTest.test_the_stripped_exe_is_at_most_1_mb
)

# The same tests for each build: the 64-bit one in a 64-bit prefix
# (windows.*), the 32-bit one in a 32-bit prefix, as on a 32-bit PC
# (windows32.*). One prefix each for the run, made by a fixture.
function(xyscope_wine_tests prefix winbuild arch)
  set(wine_dir ${CMAKE_CURRENT_BINARY_DIR}/${prefix})
  add_test(NAME ${prefix}.prefix COMMAND ${Python3_EXECUTABLE} ${wine_e2e} --make-prefix ${wine_dir} ${arch})
  set_tests_properties(${prefix}.prefix PROPERTIES LABELS "windows;${prefix}" FIXTURES_SETUP ${prefix}_prefix
    TIMEOUT 600 SKIP_RETURN_CODE 77 RESOURCE_LOCK wine)
  add_test(NAME ${prefix}.prefix_removed COMMAND ${Python3_EXECUTABLE} ${wine_e2e} --remove-prefix ${wine_dir})
  set_tests_properties(${prefix}.prefix_removed PROPERTIES LABELS "windows;${prefix}"
    FIXTURES_CLEANUP ${prefix}_prefix RESOURCE_LOCK wine)
  foreach(name IN LISTS WINE_TESTS)
    add_test(NAME ${prefix}.${name}
      COMMAND ${Python3_EXECUTABLE} ${wine_e2e} ${CMAKE_BINARY_DIR} ${winbuild} ${wine_dir} ${name})
    set_tests_properties(${prefix}.${name} PROPERTIES LABELS "windows;${prefix}" SKIP_RETURN_CODE 77 TIMEOUT 300
      FIXTURES_REQUIRED ${prefix}_prefix RESOURCE_LOCK wine)
  endforeach()
endfunction()
xyscope_wine_tests(windows ${XYSCOPE_WINDOWS_BUILD} win64)
xyscope_wine_tests(windows32 ${XYSCOPE_WINDOWS32_BUILD} win32)

# The installers, each in a prefix of its own; the portable zip; signing.
set(msi_e2e ${CMAKE_CURRENT_LIST_DIR}/msi_e2e.py)
foreach(name IN ITEMS InstallerTest Installer32Test PortableZipTest SigningTest)
  add_test(NAME windows.installers.${name} COMMAND ${Python3_EXECUTABLE} ${msi_e2e} ${CMAKE_BINARY_DIR}
    ${XYSCOPE_WINDOWS_BUILD} ${name})
  set_tests_properties(windows.installers.${name} PROPERTIES LABELS "windows;installers" SKIP_RETURN_CODE 77
    TIMEOUT 600 RESOURCE_LOCK wine)
endforeach()
