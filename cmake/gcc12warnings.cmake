# GCC 12's optimiser reports overlapping or oversized copies inside libstdc++'s
# string concatenation that cannot happen (-Wrestrict, -Wstringop-overflow);
# they are silenced for the files where they arise, nowhere else.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # Pairs of a target and a source file of it (relative to the source tree).
  set(ZARNOK_GCC12_FALSE_POSITIVES
    common_core common/core/samplertf.cpp
    common_widgets common/widgets/samplepane.cpp
    platform platform/inifile.cpp
    trainer_lib trainer/soundexport.cpp
    make-sound-container tools/make-sound-container/make-sound-container.cpp
    kestor_bench bench/kestor_bench.cpp
    zarnok_startup_bench bench/zarnok_startup_bench.cpp
    core_tests tests/core/dictfile_test.cpp
    core_tests tests/core/dictnode_test.cpp
    core_tests tests/core/dicttext_test.cpp
    core_tests tests/core/traininglist_test.cpp
    core_tests tests/core/trainrun_test.cpp
    platform_tests tests/platform/inifile_test.cpp
    platform_tests tests/platform/wavelength_test.cpp
    controls_stringgrid_qtest tests/controls/stringgrid_qtest.cpp
    widgets_samplepane_qtest tests/widgets/samplepane_qtest.cpp
    sound_soundexport_qtest tests/sound/soundexport_qtest.cpp
    trainer_mainform_qtest tests/trainer/mainform_qtest.cpp
    trainer_trainingdialog_qtest tests/trainer/trainingdialog_qtest.cpp
  )
  list(LENGTH ZARNOK_GCC12_FALSE_POSITIVES n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET ZARNOK_GCC12_FALSE_POSITIVES ${i} target)
    list(GET ZARNOK_GCC12_FALSE_POSITIVES ${j} file)
    if(TARGET ${target})
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "-Wno-restrict;-Wno-stringop-overflow")
    endif()
  endforeach()
endif()
