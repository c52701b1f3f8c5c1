# The web build's page: index.html with the client linked as corvel.js/.wasm into build/web/app,
# with the files it reads at run time packed into corvel.data: the screens and configuration of
# the source tree at the paths the native build reads them from, and the font.
# The worker-thread build (CORVEL_WEB_THREADS) is corvel-mt.*, into the same folder when
# CORVEL_WEB_APP_DIR names the other build's (scripts/web --threads does).
set(CORVEL_WEB_APP_DIR ${PROJECT_BINARY_DIR}/app CACHE PATH "Where the page is written")
foreach(face Regular Bold)
  if(NOT EXISTS /usr/share/fonts/opentype/noto/NotoSansCJK-${face}.ttc)
    message(FATAL_ERROR "/usr/share/fonts/opentype/noto/NotoSansCJK-${face}.ttc is missing: "
                        "install fonts-noto-cjk (scripts/install-deps)")
  endif()
endforeach()
set(web_dir ${PROJECT_SOURCE_DIR}/platform/web)

# The font is cut at build time to the Japanese face and the characters a player reads
# (scripts/web-font): 1.8 MB a face instead of the collection's 19.5 MB. The cut fails, listing them,
# when a text of the screens, the configuration or the server's seeded catalogue has a character
# the font cannot draw. The page passes its path in the data as --font (page-pre.js).
find_program(CORVEL_WEB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
execute_process(COMMAND ${CORVEL_WEB_PYTHON} -c "import fontTools" RESULT_VARIABLE no_fonttools
                OUTPUT_QUIET ERROR_QUIET)
if(no_fonttools)
  message(FATAL_ERROR "/usr/bin/python3 has no fontTools: install python3-fonttools "
                      "(scripts/web-deps installs it)")
endif()
file(GLOB_RECURSE web_font_required CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/screens/*.json ${PROJECT_SOURCE_DIR}/config/*.json)
list(APPEND web_font_required ${PROJECT_SOURCE_DIR}/server/CatalogueSeeder.cpp)
file(GLOB_RECURSE web_font_extra CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/client/*.cpp ${PROJECT_SOURCE_DIR}/client/*.h
     ${PROJECT_SOURCE_DIR}/platform/*.cpp)
# Bold text is drawn from the bold face beside the regular one (FontLibrary looks for "-Bold."),
# cut the same way: SDL_ttf's synthetic bold of the regular face smears the headings.
set(web_font ${PROJECT_BINARY_DIR}/font/NotoSansCJKjp-Regular.otf)
set(web_font_bold ${PROJECT_BINARY_DIR}/font/NotoSansCJKjp-Bold.otf)
foreach(face Regular Bold)
  set(output ${PROJECT_BINARY_DIR}/font/NotoSansCJKjp-${face}.otf)
  set(source /usr/share/fonts/opentype/noto/NotoSansCJK-${face}.ttc)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/font
    COMMAND ${CORVEL_WEB_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/web-font ${source} ${output}
            --required ${web_font_required} --extra ${web_font_extra}
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/web-font ${source} ${web_font_required}
            ${web_font_extra}
    COMMENT "Cutting the page's font (${face})"
    VERBATIM)
endforeach()
add_custom_target(corvel-web-font DEPENDS ${web_font} ${web_font_bold})
add_dependencies(corvel corvel-web-font)
if(CORVEL_WEB_THREADS)
  set_target_properties(corvel PROPERTIES OUTPUT_NAME corvel-mt)
endif()
set_target_properties(corvel PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${CORVEL_WEB_APP_DIR})
target_link_options(corvel PRIVATE
  "-sALLOW_MEMORY_GROWTH=1" "-sINITIAL_MEMORY=67108864" "-sUSE_SDL=0"
  "-sEXIT_RUNTIME=0" "-sFORCE_FILESYSTEM=1"
  "--pre-js=${web_dir}/page-pre.js"
  "--preload-file=${PROJECT_SOURCE_DIR}/screens@${PROJECT_SOURCE_DIR}/screens"
  "--preload-file=${PROJECT_SOURCE_DIR}/config@${PROJECT_SOURCE_DIR}/config"
  "--preload-file=${web_font}@/fonts/NotoSansCJKjp-Regular.otf"
  "--preload-file=${web_font_bold}@/fonts/NotoSansCJKjp-Bold.otf")
set_property(TARGET corvel APPEND PROPERTY LINK_DEPENDS ${web_dir}/page-pre.js ${web_font}
             ${web_font_bold})
# The page itself is ours, not Emscripten's HTML output (whose minifier fails in Debian's 3.1.6).
configure_file(${web_dir}/index.html ${CORVEL_WEB_APP_DIR}/index.html COPYONLY)
add_custom_target(corvel-web DEPENDS corvel)
