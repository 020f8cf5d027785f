# Third-party libraries, all from Debian packages installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(nlohmann_json 3 REQUIRED CONFIG)
find_package(pugixml REQUIRED CONFIG)
find_package(fmt REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(GTest REQUIRED CONFIG)
find_package(benchmark REQUIRED CONFIG)
find_package(PkgConfig REQUIRED)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

# Standalone Asio is header-only.
add_library(kx_asio INTERFACE)
target_compile_definitions(kx_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(kx_asio INTERFACE Threads::Threads)
add_library(kx::asio ALIAS kx_asio)
add_library(kx::re2 ALIAS PkgConfig::RE2)
add_library(kx::stb ALIAS PkgConfig::STB)

# SDL2_ttf's config names its target differently across versions.
if(TARGET SDL2_ttf::SDL2_ttf)
  add_library(kx::sdl2_ttf ALIAS SDL2_ttf::SDL2_ttf)
else()
  add_library(kx::sdl2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
endif()

# Backend service and device services.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(PQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(NOTIFY REQUIRED IMPORTED_TARGET libnotify)
add_library(kx::sodium ALIAS PkgConfig::SODIUM)
add_library(kx::httplib ALIAS PkgConfig::HTTPLIB)
add_library(kx::pq ALIAS PkgConfig::PQ)
add_library(kx::notify ALIAS PkgConfig::NOTIFY)
