# Every dependency is a Debian 12 package (scripts/install-deps.sh).
find_package(Threads REQUIRED)
find_package(fmt 9 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
# Boost 1.81 from libboost1.81-all-dev; 1.74 has neither Boost.JSON nor Boost.URL.
# Debian ships Boost.JSON and Boost.URL header-only: lib/util/boost_json_sources.cpp and
# boost_url_sources.cpp compile them once into libglim, hidden from its users.
find_package(Boost 1.81.0 EXACT REQUIRED CONFIG COMPONENTS headers filesystem)
find_package(PkgConfig REQUIRED)
# prometheus-cpp-dev; libglim links only its core library (registry and metric families).
find_package(prometheus-cpp REQUIRED CONFIG)
# libarchive writes the GUI framework's diagnostics archive.
find_package(LibArchive REQUIRED)
# Qt 6.4 for the GUI framework library, the program and their tests.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Qml Quick QuickWidgets WebSockets Svg
             SvgWidgets Test QuickTest)
# libavutil-dev and libswresample-dev: oracles of the media tests and peers of the media
# benchmarks; libglim does not link them.
pkg_check_modules(AVUTIL REQUIRED IMPORTED_TARGET libavutil)
pkg_check_modules(SWRESAMPLE REQUIRED IMPORTED_TARGET libswresample)
# liblz4-dev: the block format of the preview stream's pictures.
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
# libxcb1-dev: whether the X display named answers before Qt is asked to open it, and whether a
# compositing manager runs on it.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
