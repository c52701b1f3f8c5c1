# The web build's page: index.html with the client linked as corvel.js/.wasm into build/web/app,
# with the
# files it reads at run time packed into corvel.data at the paths the native build reads them
# from (the screens and configuration of the source tree, the system's Noto Sans CJK font).
set(CORVEL_WEB_APP_DIR ${PROJECT_BINARY_DIR}/app)
set(CORVEL_WEB_FONT /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc)
if(NOT EXISTS ${CORVEL_WEB_FONT})
  message(FATAL_ERROR "${CORVEL_WEB_FONT} is missing: install fonts-noto-cjk (scripts/install-deps)")
endif()
set(web_dir ${PROJECT_SOURCE_DIR}/platform/web)
set_target_properties(corvel PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${CORVEL_WEB_APP_DIR})
target_link_options(corvel PRIVATE
  "-sALLOW_MEMORY_GROWTH=1" "-sINITIAL_MEMORY=67108864" "-sUSE_SDL=0"
  "-sEXIT_RUNTIME=0" "-sFORCE_FILESYSTEM=1"
  "--pre-js=${web_dir}/page-pre.js"
  "--preload-file=${PROJECT_SOURCE_DIR}/screens@${PROJECT_SOURCE_DIR}/screens"
  "--preload-file=${PROJECT_SOURCE_DIR}/config@${PROJECT_SOURCE_DIR}/config"
  "--preload-file=${CORVEL_WEB_FONT}@${CORVEL_WEB_FONT}")
set_property(TARGET corvel APPEND PROPERTY LINK_DEPENDS ${web_dir}/page-pre.js)
# The page itself is ours, not Emscripten's HTML output (whose minifier fails in Debian's 3.1.6).
configure_file(${web_dir}/index.html ${CORVEL_WEB_APP_DIR}/index.html COPYONLY)
add_custom_target(corvel-web DEPENDS corvel)
