# Installs the build into a fresh prefix and checks what the desktop needs: the client, its
# screens, the sandbox store's product setup, its icon, and a desktop entry that hands links of the scheme
# to `corvel %u`.
# -DBUILD_DIR=... -DPREFIX=... -DSCHEME=...
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/corvel share/corvel/screens/login.json share/corvel/sandbox-store-products.json
             share/corvel/sandbox-store-key.pem
             share/applications/corvel.desktop share/icons/hicolor/scalable/apps/corvel.svg)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(READ ${PREFIX}/share/applications/corvel.desktop entry)
foreach(line "MimeType=x-scheme-handler/${SCHEME};" "Exec=corvel --deep-link-scheme ${SCHEME} %u"
             "Icon=corvel")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks '${line}':\n${entry}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
