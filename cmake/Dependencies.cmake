# Every third-party library comes from Debian's packages (see scripts/setup).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(fmt REQUIRED)
find_package(Eigen3 3.4 REQUIRED NO_MODULE)
pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(SLEEF REQUIRED IMPORTED_TARGET sleef)
# Video decoding, sound playback and extraction.
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
if(VEXO_TESTS AND NOT VEXO_FUZZ)
  find_package(GTest REQUIRED)
  # Geodesy for the fusion tests' simulated drives, independent of the filters' own Earth model.
  pkg_check_modules(GEOGRAPHICLIB REQUIRED IMPORTED_TARGET geographiclib)
endif()
if(VEXO_BENCH AND NOT VEXO_TSAN AND NOT VEXO_FUZZ)
  find_package(benchmark REQUIRED)
endif()
