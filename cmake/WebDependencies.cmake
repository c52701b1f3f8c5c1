# The web build's dependencies: the same dep::<name> targets as cmake/Dependencies.cmake, made
# from the WebAssembly libraries that scripts/web-deps builds from Debian's source packages.
# CORVEL_WEB_DEPS lists their install prefixes (scripts/web passes `scripts/web-deps --list`).
# Emscripten's ports are never used: they download their sources from the internet.
if(NOT CORVEL_WEB_DEPS)
  message(FATAL_ERROR "The web build needs CORVEL_WEB_DEPS, the prefixes printed by scripts/web-deps "
                      "(run scripts/web, which passes them)")
endif()

# Each prefix is <cache>/<lib>-<version>: index them by <lib>.
foreach(prefix ${CORVEL_WEB_DEPS})
  get_filename_component(leaf ${prefix} NAME)
  string(REGEX REPLACE "-[0-9].*$" "" lib ${leaf})
  set(web_${lib} ${prefix})
endforeach()

# corvel_web_dep(<name> <lib> INCLUDES dirs... LIBS archives...): dep::<name> from the prefix of
# <lib>; relative paths are under that prefix.
function(corvel_web_dep name lib)
  cmake_parse_arguments(D "" "" "INCLUDES;LIBS;LINK" ${ARGN})
  if(NOT web_${lib})
    message(FATAL_ERROR "No prefix for ${lib} in CORVEL_WEB_DEPS; run scripts/web-deps")
  endif()
  set(root ${web_${lib}})
  add_library(corvel_web_${name} INTERFACE)
  foreach(dir ${D_INCLUDES})
    if(NOT IS_ABSOLUTE ${dir})
      set(dir ${root}/${dir})
    endif()
    # SDL's headers go before Emscripten's own SDL 1 headers in the sysroot: not SYSTEM.
    if(name MATCHES "^sdl2")
      target_include_directories(corvel_web_${name} INTERFACE ${dir})
    else()
      target_include_directories(corvel_web_${name} SYSTEM INTERFACE ${dir})
    endif()
  endforeach()
  foreach(archive ${D_LIBS})
    if(NOT IS_ABSOLUTE ${archive})
      set(archive ${root}/${archive})
    endif()
    if(NOT EXISTS ${archive})
      message(FATAL_ERROR "${archive} is missing; run scripts/web-deps")
    endif()
    target_link_libraries(corvel_web_${name} INTERFACE ${archive})
  endforeach()
  if(D_LINK)
    target_link_libraries(corvel_web_${name} INTERFACE ${D_LINK})
  endif()
  add_library(dep::${name} ALIAS corvel_web_${name})
endfunction()

# CORVEL_WEB_THREADS: the page's build with worker threads (pthreads on Web Workers and shared
# memory, only where the page is cross-origin isolated): every object and library compiled with
# -pthread (scripts/web-deps --threads builds the libraries so), BackgroundWorker's jobs on real
# threads, written as corvel-mt.* beside the build without threads (the page picks one).
option(CORVEL_WEB_THREADS "Build the page's worker-thread variant (corvel-mt.js)" OFF)
if(CORVEL_WEB_THREADS)
  add_compile_options(-pthread)
  # One thread per BackgroundWorker (pictures loaded, pictures fetched, the store's writer), ready
  # before main(): a thread started later waits for the page's next task to get its worker.
  add_link_options(-pthread "-sPTHREAD_POOL_SIZE=3")
endif()
find_package(Threads REQUIRED)
# The code catches exceptions (file, font and JSON errors): Emscripten only lets them be caught
# when every object and the link ask for it.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Emscripten 3.1.6's libc++ has coroutines only as <experimental/coroutine>: a <coroutine> of
# our own brings its names into std.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/platform/web/compat)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
# The few functions the web build's libraries lack, filled in before every C++ file.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/platform/web/compat/LibraryGaps.h>")

corvel_web_dep(zlib zlib INCLUDES include LIBS lib/libz.a)
corvel_web_dep(png libpng INCLUDES include LIBS lib/libpng16.a LINK dep::zlib)
corvel_web_dep(turbojpeg libjpeg-turbo INCLUDES include LIBS lib/libturbojpeg.a)
corvel_web_dep(freetype freetype INCLUDES include/freetype2 LIBS lib/libfreetype.a LINK dep::zlib)
corvel_web_dep(harfbuzz harfbuzz INCLUDES include/harfbuzz LIBS lib/libharfbuzz.a LINK dep::freetype)
corvel_web_dep(sdl2 sdl2 INCLUDES include/SDL2 include LIBS lib/libSDL2.a)
corvel_web_dep(sdl2_ttf sdl2_ttf INCLUDES include/SDL2 LIBS lib/libSDL2_ttf.a
               LINK dep::harfbuzz dep::freetype dep::sdl2)
corvel_web_dep(icu icu INCLUDES include LIBS lib/libicui18n.a lib/libicuuc.a lib/libicudata.a)
corvel_web_dep(fmt fmt INCLUDES include LIBS lib/libfmt.a)
corvel_web_dep(simdjson simdjson INCLUDES include LIBS lib/libsimdjson.a)
corvel_web_dep(json nlohmann-json INCLUDES include)
corvel_web_dep(openssl openssl INCLUDES include LIBS lib/libcrypto.a)
# No libcurl in the browser: HTTP goes through the browser's fetch (platform/web).
add_library(corvel_web_curl INTERFACE)
add_library(dep::curl ALIAS corvel_web_curl)
# No fontconfig either: the page's font is packed at a known path (platform/web/WebFontLookup.cpp).
add_library(corvel_web_fontconfig INTERFACE)
add_library(dep::fontconfig ALIAS corvel_web_fontconfig)

# Native backends that platform/web replaces, left out of the web build (paths from the top).
if(CORVEL_WEB_THREADS)
  set(web_worker platform/web/WebBackgroundWorker.cpp)
else()
  set(web_worker platform/core/BackgroundWorker.cpp)
endif()
set(CORVEL_WEB_REPLACED
  ${web_worker}
  platform/automation/PageDriver.cpp
  platform/net/HttpClient.cpp
  platform/net/HttpRequest.cpp
  platform/net/ReachabilityDevice.cpp
  platform/os/Browser.cpp
  platform/os/DeepLinkListener.cpp
  platform/os/StopSignals.cpp
  platform/os/StorageSync.cpp
  platform/render/FontconfigLookup.cpp
  platform/render/sdl/WindowLoop.cpp
  CACHE INTERNAL "")
