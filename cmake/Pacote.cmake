# The Debian package (CPack's DEB generator): what is installed where, and the package's metadata.
# scripts/package builds the two programs and runs cpack; reinf-sim, the tests and the benchmarks
# have no install rule and stay out of it.
include(GNUInstallDirs)
# GNUInstallDirs names the doc folder after the CMake project; Debian wants the package's name.
set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/tavo-reinf")
set(TAVO_PASTA_INSTALADA "${CMAKE_INSTALL_DATADIR}/tavo-reinf")
set(_pacote "${CMAKE_SOURCE_DIR}/packaging")
# Folders in the package are 0755 whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)

install(TARGETS tavo-reinf reinfctl RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The flat schema folder of the build tree holds links into the official packages (and two mended
# copies): the package carries the files themselves, under the names the program looks up.
file(GLOB _flat "${TAVO_SCHEMAS_DIR}/*.xsd")
foreach(_entrada IN LISTS _flat)
  get_filename_component(_nome "${_entrada}" NAME)
  file(REAL_PATH "${_entrada}" _real)
  install(FILES "${_real}" DESTINATION "${TAVO_PASTA_INSTALADA}/schemas" RENAME "${_nome}")
endforeach()

if(TAVO_BUILD_GUI)
  file(GLOB _skins "${CMAKE_SOURCE_DIR}/src/gui/skins/*.qss")
  install(FILES ${_skins} DESTINATION "${TAVO_PASTA_INSTALADA}/skins")
endif()
install(FILES "${_pacote}/tavo-reinf.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_pacote}/tavo-reinf.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${_pacote}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# Manual pages and the changelog go compressed as Debian wants them: gzip at its best, no name or
# time stamp in the header, so that two builds give the same bytes.
find_program(TAVO_GZIP gzip REQUIRED)
set(_gz_saidas "")
foreach(_par "man/tavo-reinf.1;${CMAKE_INSTALL_MANDIR}/man1" "man/reinfctl.1;${CMAKE_INSTALL_MANDIR}/man1"
             "changelog;${CMAKE_INSTALL_DOCDIR}")
  list(GET _par 0 _origem)
  list(GET _par 1 _destino)
  get_filename_component(_nome "${_origem}" NAME)
  set(_gz "${CMAKE_BINARY_DIR}/pacote/${_nome}.gz")
  add_custom_command(OUTPUT "${_gz}"
                     COMMAND "${TAVO_GZIP}" -9n -c "${_pacote}/${_origem}" > "${_gz}"
                     DEPENDS "${_pacote}/${_origem}" VERBATIM)
  list(APPEND _gz_saidas "${_gz}")
  install(FILES "${_gz}" DESTINATION "${_destino}")
endforeach()
add_custom_target(pacote_documentos ALL DEPENDS ${_gz_saidas})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavo-reinf)
set(CPACK_PACKAGE_VENDOR "Tavo Sistemas LTDA")
set(CPACK_PACKAGE_CONTACT "Tavo Sistemas LTDA <suporte@tavosistemas.com.br>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "transmissor dos eventos da EFD-Reinf")
# The extended description; cpack indents it and marks the blank line as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Lê as tabelas dBase (DBF/CDX) de uma empresa da suíte contábil, monta os
eventos da EFD-Reinf, assina-os com o certificado ICP-Brasil da empresa
(PFX ou token PKCS#11), valida-os contra os schemas oficiais, envia-os ao
serviço da Receita Federal e grava recibos e histórico nas tabelas.

Inclui reinfctl, a ferramenta do operador e do suporte, e os schemas
oficiais de cada versão de leiaute.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shared libraries the programs link give the dependencies (dpkg-shlibdeps); what they open at
# run time is named here: the window's platform plugins, and the default PKCS#11 module of the
# certificate store.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TAVO_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "p11-kit-modules, qt6-translations-l10n, fonts-dejavu-core")
else()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "p11-kit-modules")
endif()
include(CPack)
