# `cmake --install build --prefix P` lays the program out as it runs from the
# build: the executable and everything it reads sit together in
# P/lib/picjester/, because the program finds its languages, templates and help
# beside its executable. P/bin/picjester is a relative symbolic link to it (the
# program resolves its own folder through the link). The desktop entry, icons,
# AppStream metainfo and the MIME type of composition files go to P/share.
#
# Included at the end of the top-level CMakeLists, once every target exists.

set(PICJESTER_APP_ID "org.picjester.Picjester")
set(pj_program_dir "lib/picjester")
set(pj_desktop_src "${PROJECT_SOURCE_DIR}/data/desktop")

# The program and its tools; a tool that is not built here is left out.
foreach(tool picjester picjester-pjt picjester-check picjester-render)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION "${pj_program_dir}")
  endif()
endforeach()

# The installed defaults come from the sources, not from build/picjester/,
# where running the program has changed config.ini and filled Mask and Temp.
install(FILES "${PROJECT_SOURCE_DIR}/data/config.ini" "${PROJECT_SOURCE_DIR}/data/video.htm"
        DESTINATION "${pj_program_dir}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/data/Language" "${PROJECT_SOURCE_DIR}/data/help"
        DESTINATION "${pj_program_dir}")
# The bundled templates and photos are drawn at build time.
install(DIRECTORY "${PICJESTER_OUT}/PhotoTemplates" DESTINATION "${pj_program_dir}")
install(DIRECTORY DESTINATION "${pj_program_dir}/Mask")
install(DIRECTORY DESTINATION "${pj_program_dir}/Temp")

install(CODE "
  set(pj_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${pj_bin}\")
  file(REMOVE \"\${pj_bin}/picjester\")
  file(CREATE_LINK \"../${pj_program_dir}/picjester\" \"\${pj_bin}/picjester\" SYMBOLIC)
  message(STATUS \"Installing: \${pj_bin}/picjester -> ../${pj_program_dir}/picjester\")
")

install(FILES "${pj_desktop_src}/${PICJESTER_APP_ID}.desktop" DESTINATION share/applications)
install(FILES "${pj_desktop_src}/${PICJESTER_APP_ID}.metainfo.xml" DESTINATION share/metainfo)
install(FILES "${pj_desktop_src}/${PICJESTER_APP_ID}.mime.xml"
        DESTINATION share/mime/packages RENAME "${PICJESTER_APP_ID}.xml")
install(FILES "${PROJECT_SOURCE_DIR}/resources/desktop/picjester.svg"
        DESTINATION share/icons/hicolor/scalable/apps RENAME "${PICJESTER_APP_ID}.svg")
install(DIRECTORY "${PICJESTER_ICON_DIR}/" DESTINATION share/icons/hicolor)

# The tools for scripts and template authors are on the PATH too.
foreach(tool picjester-pjt picjester-check picjester-render)
  if(TARGET ${tool})
    install(CODE "
      set(pj_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
      file(REMOVE \"\${pj_bin}/${tool}\")
      file(CREATE_LINK \"../${pj_program_dir}/${tool}\" \"\${pj_bin}/${tool}\" SYMBOLIC)
    ")
  endif()
endforeach()

# Manual pages, with the version filled in and compressed as Debian keeps them.
set(pj_man_out "${CMAKE_BINARY_DIR}/man")
set(pj_man_pages)
foreach(page picjester picjester-render picjester-pjt picjester-check)
  set(source "${PROJECT_SOURCE_DIR}/docs/man/${page}.1")
  set(PJ_VERSION "${PROJECT_VERSION}")
  configure_file("${source}" "${pj_man_out}/${page}.1" @ONLY)
  add_custom_command(
    OUTPUT "${pj_man_out}/${page}.1.gz"
    COMMAND sh -c "gzip -9n -c '${pj_man_out}/${page}.1' > '${pj_man_out}/${page}.1.gz'"
    DEPENDS "${pj_man_out}/${page}.1"
    VERBATIM)
  list(APPEND pj_man_pages "${pj_man_out}/${page}.1.gz")
endforeach()
add_custom_target(pj_manual_pages ALL DEPENDS ${pj_man_pages})
install(FILES ${pj_man_pages} DESTINATION share/man/man1)
